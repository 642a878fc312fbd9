// TvrCode <-> Unicode (UTF-16) for one script, and its Malayalam form.
//
// Unicode writes a consonant, then a vowel sign (none for the inherent vowel)
// or the virama; TvrCode writes consonant codes and one vowel code, a
// consonant without a vowel code after it being dead.  The steps below
// bridge the two; everything else is a lookup in the tables below, tried in
// a fixed order.
#ifndef TVR_UNICODE_UNICODE_H
#define TVR_UNICODE_UNICODE_H

#include <cstdint>

#include "core/code_step_table.h"
#include "core/conversion_map.h"
#include "core/options.h"
#include "core/step_loop.h"
#include "unicode/unicode_fast.h"
#include "unicode/unicode_round_trip.h"

namespace tvr {

// The Malayalam tables (data in unicode_tables.cpp).
namespace unicode {
extern const TableView<WordPair> kSpecial;             // atomic chillus, read only
extern const TableView<WordPair> kIndependentVowels;  // vowel codes and independent letters
extern const TableView<WordPair> kVowelSigns;         // vowel codes and dependent signs
extern const TableView<WordPair> kConsonants;         // consonant codes and letters
extern const TableView<WordPair> kSymbols;            // signs, joiners, punctuation, digits
}  // namespace unicode

// The script-generic part: the six maps and the general steps.  `Script`
// is the script's own class, derived from this one, which supplies the
// predicates the steps call (Virama, IsIndependentVowel, IsVowelSign,
// IsConsonant); they are resolved at compile time, so a step costs no call
// per unit.
template <class Script>
class CTvrCode_UNICODE {
 public:
  CByte2WordMap special;            // tried first when reading
  CByte2WordMap independentVowels;  // vowel codes and independent letters
  CByte2WordMap vowelSigns;         // vowel codes and dependent signs
  CByte2WordMap consonants;         // consonant codes and letters
  CByte2WordMap symbols;            // signs, joiners, punctuation, digits
  CByte2WordMap atomicChillus;      // chillus and their atomic letters, written when asked

 protected:
  CTvrCode_UNICODE() = default;
  ~CTvrCode_UNICODE() = default;

  // One general step of each conversion for `script` (unicode.cpp).
  static int32_t ReadStepOf(const Script& script, const char16_t* at, Piece<char>& piece);
  static int32_t WriteStepOf(const Script& script, const char* at, Piece<char16_t>& piece, ChilluForm chillu);
};

class CMal_TvrCode_UNICODE final : public CTvrCode_UNICODE<CMal_TvrCode_UNICODE> {
 public:
  CMal_TvrCode_UNICODE();  // fills the tables

  char16_t Virama() const { return 0x0D4D; }
  bool IsIndependentVowel(char16_t u) const { return (u >= 0x0D05 && u <= 0x0D14) || u == 0x0D60 || u == 0x0D61; }
  bool IsVowelSign(char16_t u) const { return (u >= 0x0D3E && u <= 0x0D4C) || u == 0x0D57; }
  bool IsConsonant(char16_t u) const { return u >= 0x0D15 && u <= 0x0D39; }

  // TvrCode (`length` bytes, -1: all) to UTF-16; `capacity` in code units,
  // terminator included.  Returns the bytes consumed.
  int32_t FromTvrCode(const char* input, int32_t length, char16_t* output, int32_t capacity) const;
  // The same, with the chillus spelled as `chillu` says (the one above
  // writes them as consonant, virama and zero width joiner).
  int32_t FromTvrCode(const char* input, int32_t length, char16_t* output, int32_t capacity, ChilluForm chillu) const;
  // UTF-16 (`length` units, -1: all) to TvrCode; `capacity` in bytes,
  // terminator included.  Returns the units consumed.
  int32_t ToTvrCode(const char16_t* input, int32_t length, char* output, int32_t capacity) const;

  // FromTvrCode (the chillus as sequences) into `unitCapacity` units, then
  // platform::Utf16ToUtf8 of them into `capacity` bytes, without the UTF-16
  // copy: the fast path writes UTF-8 itself.  Returns the bytes written.
  int32_t FromTvrCodeToUtf8(const char* input, char* output, int32_t capacity, int32_t unitCapacity) const;

  // One step of each, for the stream stages: the fast path
  // (unicode_fast.h), else the general step.
  int32_t ReadStep(const char16_t* at, Piece<char>& piece) const;
  int32_t WriteStep(const char* at, Piece<char16_t>& piece, ChilluForm chillu = ChilluForm::Sequence) const;
  // The general steps alone (the chillus as sequences).
  int32_t GeneralReadStep(const char16_t* at, Piece<char>& piece) const;
  int32_t GeneralWriteStep(const char* at, Piece<char16_t>& piece) const;
  const UnicodeFastPaths& FastPaths() const { return fast_; }

  // UTF-16 (`n` units, terminated) read into TvrCode and written back (the
  // chillus as sequences), as UTF-16 (`capacity` units) or UTF-8
  // (`capacity` bytes), through `codes` (room for the TvrCode of the whole
  // text): UnicodeRoundTrip, built on first use.  -1 where the result does
  // not fit whole: the caller then converts the general way.
  int32_t RoundTripToUtf16(const char16_t* in, int32_t n, char16_t* out, int32_t capacity, char* codes) const;
  int32_t RoundTripToUtf8(const char16_t* in, int32_t n, char* out, int32_t capacity, char* codes) const;
  const UnicodeRoundTrip* RoundTrip() const;

 private:
  // FromTvrCodeToUtf8 of a long text in parts side by side (as the
  // conversions to UTF-16 run), or -1 where its parts cannot stand for one
  // pass.
  int32_t FromTvrCodeToUtf8InParts(const char* input, char* output, int32_t capacity, int32_t unitCapacity) const;

  UnicodeFastPaths fast_;  // built last, from the tables and general steps
  mutable UnicodeRoundTrip roundTrip_;  // on first use, from the steps
  BuiltOnFirstUse roundTripBuilt_;
};

}  // namespace tvr

#endif  // TVR_UNICODE_UNICODE_H
