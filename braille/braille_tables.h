// The cell tables of the Braille writer (data in braille_tables.cpp).
//
// Every output byte is one six-dot cell in North American Braille ASCII.
// Each table lists TvrCode keys and the cells they give, in the order in
// which CTvrCode_Braille::Fill adds them to its maps.
#ifndef TVR_BRAILLE_BRAILLE_TABLES_H
#define TVR_BRAILLE_BRAILLE_TABLES_H

#include <cstddef>

#include "core/conversion_map.h"

namespace tvr {
namespace braille {

// A table of pairs: TvrCode key, cells (nullptr = the key writes no cell).
struct CellTable {
  const BytePair* pairs;
  std::size_t size;
};

extern const CellTable kVowelCells;              // vowel letters and signs
extern const CellTable kConsonantCells;          // consonants, two clusters, nukta letters
extern const CellTable kSymbolCells;             // digits, signs, punctuation (literary)
extern const CellTable kNemethCells;             // digits and mathematical signs (Nemeth)
extern const CellTable kNumberPunctuationCells;  // full stop and solidus inside a number

// Cells the writer puts in by rule rather than by lookup.
extern const char kHalantCell;            // before a dead consonant
extern const char kNumberSignCell;        // before the first digit of a number
extern const char kSubscriptIndicator;    // before every word, subscript level
extern const char kSuperscriptIndicator;  // before every word, superscript level
extern const char kOpeningQuoteCell;      // a quotation mark that opens
extern const char kClosingQuoteCell;      // a quotation mark that closes
extern const char kCapitalSignCell;       // before a Latin capital letter
extern const char kLetterSignCell;        // before a Latin letter a..j right after a digit

}  // namespace braille
}  // namespace tvr

#endif  // TVR_BRAILLE_BRAILLE_TABLES_H
