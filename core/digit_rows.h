// The ten digits as table rows, for every table that spells them with the
// ASCII digits: the ASCII digit beside the TvrCode of the Malayalam digit
// (kTvrDigitZero + its value).  A table adds the rows keyed the way it
// reads: by the ASCII digit (typed or transliterated text into TvrCode) or
// by the code (TvrCode into romanized text).
#ifndef TVR_CORE_DIGIT_ROWS_H
#define TVR_CORE_DIGIT_ROWS_H

#include <array>

#include "core/conversion_map.h"
#include "core/tvrcode.h"

namespace tvr {
namespace digit_rows {

constexpr int kCount = 10;

// Each digit's spellings, zero-terminated; the rows point into them.
struct Spellings {
  char ascii[kCount][2];
  char16_t ascii16[kCount][2];
  char code[kCount][2];
};

constexpr Spellings MakeSpellings() {
  Spellings s{};
  for (int i = 0; i < kCount; ++i) {
    s.ascii[i][0] = static_cast<char>('0' + i);
    s.ascii16[i][0] = static_cast<char16_t>(u'0' + i);
    s.code[i][0] = static_cast<char>(kTvrDigitZero + i);
  }
  return s;
}

inline constexpr Spellings kSpellings = MakeSpellings();

template <class Row, class Make>
constexpr std::array<Row, kCount> Rows(Make make) {
  std::array<Row, kCount> rows{};
  for (int i = 0; i < kCount; ++i) rows[i] = make(i);
  return rows;
}

}  // namespace digit_rows

// "0" -> 0x4A ... "9" -> 0x53: MALTRANS, the keyboards.
inline constexpr std::array<BytePair, digit_rows::kCount> kDigitsByAscii = digit_rows::Rows<BytePair>(
    [](int i) { return BytePair{digit_rows::kSpellings.ascii[i], digit_rows::kSpellings.code[i]}; });
// 0x4A -> "0" ... 0x53 -> "9": the 8-bit ISO 15919 form.
inline constexpr std::array<BytePair, digit_rows::kCount> kDigitsByCode = digit_rows::Rows<BytePair>(
    [](int i) { return BytePair{digit_rows::kSpellings.code[i], digit_rows::kSpellings.ascii[i]}; });
// 0x4A -> u"0" ... 0x53 -> u"9": the UTF-16 ISO 15919 form.
inline constexpr std::array<WordPair, digit_rows::kCount> kDigitWords = digit_rows::Rows<WordPair>(
    [](int i) { return WordPair{digit_rows::kSpellings.code[i], digit_rows::kSpellings.ascii16[i]}; });

}  // namespace tvr

#endif  // TVR_CORE_DIGIT_ROWS_H
