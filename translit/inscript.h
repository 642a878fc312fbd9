// The INSCRIPT keyboard: keystroke text of the INSCRIPT layout read into
// TvrCode.  There is no output direction.
//
// The layout common to the Indian scripts: consonants and vowels sit on
// fixed keys, a vowel key after a consonant gives that consonant's vowel
// sign, "d" is the virama and "]" the nukta key, which forms extra letters
// with the key before it.  The property TVR_KEY_LANGUAGE selects the
// conventions of Marathi, Bengali or Assamese for a few keys.
//
// The output may hold codes that Malayalam does not write (the nukta, the
// candra and short vowels); the normaliser folds them afterwards.
#ifndef TVR_TRANSLIT_INSCRIPT_H
#define TVR_TRANSLIT_INSCRIPT_H

#include <cstdint>

#include "core/conversion_map.h"
#include "core/options.h"
#include "core/step_loop.h"

namespace tvr {

// The keys (data in inscript_tables.cpp).
namespace inscript {
extern const TableView<BytePair> kIndependentVowels;
extern const TableView<BytePair> kVowelSigns;
extern const TableView<BytePair> kConsonants;
extern const TableView<BytePair> kSymbols;  // the digits (core/digit_rows.h) follow
}  // namespace inscript

class CInscript_TvrCode {
 public:
  // Makes the four tables empty; Fill() adds the keys.
  CInscript_TvrCode() = default;

  // Adds the keys to the tables (inscript_tables.cpp).  Called once when
  // the library initialises; a second call adds nothing.
  void Fill();

  // Keystroke text (8-bit, zero-terminated) to TvrCode.  `length` is the
  // number of bytes to convert (-1 or any value not less than the text's
  // length: all of it); `capacity` counts output bytes, terminator included.
  // The output is emptied first and always terminated.  Returns the number
  // of input bytes consumed.  `language` applies its rules to the keys of
  // the first three tables.
  int32_t ToTvrCode(const char* input, int32_t length, char* output, int32_t capacity,
                    InscriptLanguage language = InscriptLanguage::Malayalam) const;

  // One step, for the stream stages.
  int32_t ReadStep(const char* at, Piece<char>& piece, InscriptLanguage language) const;

  // The tables, tried in this order in each step.
  const CByte2ByteMap& IndependentVowels() const { return independentVowels; }
  const CByte2ByteMap& VowelSigns() const { return vowelSigns; }
  const CByte2ByteMap& Consonants() const { return consonants; }
  const CByte2ByteMap& Symbols() const { return symbols; }

 private:
  // A matched key's TvrCode (one or two bytes) after the language rules.
  struct Match {
    int32_t keyLength = 0;
    int32_t valueLength = 0;
    char value[2] = {};
  };

  bool FindVowel(const CByte2ByteMap& table, const char* at, Match& match, InscriptLanguage language) const;
  bool FindConsonant(const char* at, Match& match, InscriptLanguage language) const;

  CByte2ByteMap independentVowels;
  CByte2ByteMap vowelSigns;
  CByte2ByteMap consonants;
  CByte2ByteMap symbols;
  bool filled_ = false;
};

}  // namespace tvr

#endif  // TVR_TRANSLIT_INSCRIPT_H
