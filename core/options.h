// The options of a conversion, passed by value to the converters that read
// them.  Every field's default is the library's specified behaviour.  Where
// an option comes from (a stream's koriva_set, the property store behind
// TvrSetProperty) is the service layer's business: converters only see this.
#ifndef TVR_CORE_OPTIONS_H
#define TVR_CORE_OPTIONS_H

#include <cstdint>

namespace tvr {

// The language whose letters the INSCRIPT keys type (TVR_KEY_LANGUAGE).
enum class InscriptLanguage : uint8_t { Malayalam, Marathi, Bengali, Assamese };

// How the Unicode writers spell a chillu (TVR_KEY_CHILLU).
enum class ChilluForm : uint8_t {
  Sequence,  // consonant + virama + zero width joiner
  Atomic,    // the atomic letters U+0D7A to U+0D7F, U+0D54 to U+0D56
};

// What ASCII digits mean in the formats that spell both Malayalam and
// Western digits as ASCII digits (TVR_KEY_DIGITS).
enum class DigitMeaning : uint8_t {
  Malayalam,  // ASCII digits are Malayalam digits
  Western,    // ASCII digits are Western digits
};

struct ConversionOptions {
  bool nemeth = false;       // TVR_KEY_NEMETH: Braille digits and signs in Nemeth code
  bool subscript = false;    // TVR_KEY_SUBSCRIPT: the subscript indicator before every Braille word
  bool superscript = false;  // TVR_KEY_SUPERSCRIPT: the superscript indicator (subscript wins)
  InscriptLanguage language = InscriptLanguage::Malayalam;
  ChilluForm chillu = ChilluForm::Sequence;
  DigitMeaning digits = DigitMeaning::Malayalam;
};

}  // namespace tvr

#endif  // TVR_CORE_OPTIONS_H
