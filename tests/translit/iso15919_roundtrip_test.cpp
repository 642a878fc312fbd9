// Round trip over the hunspell-ml word list: every word read from Unicode
// into TvrCode, written as ISO 15919 (UTF-16 and 8-bit) and read back, gives
// the same TvrCode, except where the romanization cannot carry a code:
//  - the 8-bit encoding writes an escaped character above U+00FF as "?",
//    which reads back as the question mark 0x35 (Malayalam characters that
//    TvrCode has no code for, such as the vocalic l U+0D0C or a vowel sign
//    with no consonant before it, travel as such escapes);
//  - the UTF-16 romanization writes the hyphen 0x2D as "-", which reads as
//    the joiner 0x5E.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/tvrcode.h"
#include "platform/utf8.h"
#include "test_util.h"
#include "translit/iso15919.h"
#include "translit/iso15919_ansi.h"
#include "unicode/unicode.h"

namespace tvr {
namespace {

using tvr_test::Hex;

// What reading back the romanization of `tvr` gives.  `escapesAboveFf`
// counts the escapes that the 8-bit form turns into "?", `otherEscapes` those
// of units up to U+00FF, whose fate depends on the character (the word list
// has none).
struct Expected {
  std::string utf16;
  std::string ansi;
  int escapesAboveFf = 0;
  int otherEscapes = 0;
};

Expected ExpectedRoundTrip(const std::string& tvr) {
  Expected e;
  for (size_t i = 0; i < tvr.size();) {
    const unsigned char b = static_cast<unsigned char>(tvr[i]);
    if (b == kTvrEscape) {
      const std::string escape = tvr.substr(i, kEscapeLength);
      e.utf16 += escape;
      if (ReadEscapeUnit(escape.c_str()) > 0xFF) {
        e.ansi.push_back('\x35');
        ++e.escapesAboveFf;
      } else {
        e.ansi += escape;
        ++e.otherEscapes;
      }
      i += kEscapeLength;
      continue;
    }
    e.utf16.push_back(b == kTvrHyphen ? static_cast<char>(kTvrJoiner) : static_cast<char>(b));
    e.ansi.push_back(static_cast<char>(b));
    ++i;
  }
  return e;
}

TEST(Iso15919RoundTrip, WordList) {
  const std::vector<std::string> words = tvr_test::LoadWordList();
  ASSERT_FALSE(words.empty());
  const CMal_TvrCode_UNICODE unicode;
  CTvrCode_iso15919 iso;
  iso.Fill();
  CTvrCode_iso15919Ansi isoAnsi;
  isoAnsi.Fill();

  std::vector<char16_t> utf16;
  std::vector<char> tvr, back, ansi;
  std::vector<char16_t> roman;
  int failures = 0;
  int wordsWithLoss = 0;
  int otherEscapes = 0;
  for (const std::string& word : words) {
    const int32_t n = static_cast<int32_t>(word.size());
    utf16.resize(word.size() + 1);
    utf16[static_cast<size_t>(platform::Utf8ToUtf16(word.data(), n, utf16.data(), n))] = 0;
    tvr.resize(word.size() * 5 + 8);
    unicode.ToTvrCode(utf16.data(), -1, tvr.data(), static_cast<int32_t>(tvr.size()));
    const std::string code(tvr.data());
    const Expected expected = ExpectedRoundTrip(code);
    if (expected.escapesAboveFf > 0) ++wordsWithLoss;
    otherEscapes += expected.otherEscapes;

    const int32_t cap = static_cast<int32_t>(code.size() * 8 + 8);
    roman.resize(static_cast<size_t>(cap));
    back.resize(static_cast<size_t>(cap));
    ansi.resize(static_cast<size_t>(cap));
    iso.FromTvrCode(code.c_str(), -1, roman.data(), cap);
    iso.ToTvrCode(roman.data(), -1, back.data(), cap);
    if (std::string(back.data()) != expected.utf16 && ++failures <= 10)
      ADD_FAILURE() << word << ": TvrCode " << Hex(code) << ", ISO15919 " << Hex(std::u16string(roman.data()))
                    << " reads back as " << Hex(std::string(back.data()));

    isoAnsi.FromTvrCode(code.c_str(), -1, ansi.data(), cap);
    isoAnsi.ToTvrCode(ansi.data(), -1, back.data(), cap);
    if (std::string(back.data()) != expected.ansi && ++failures <= 10)
      ADD_FAILURE() << word << ": TvrCode " << Hex(code) << ", ISO15919_ANSI " << Hex(std::string(ansi.data()))
                    << " reads back as " << Hex(std::string(back.data()));
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(otherEscapes, 0) << "the word list now has escapes of units up to U+00FF: say what they read back as";
  EXPECT_GT(wordsWithLoss, 0) << "no word exercised the 8-bit \"?\" for an escape";
  std::printf("[ INFO     ] %d words; %d with escapes written as \"?\" in 8 bits\n", static_cast<int>(words.size()),
              wordsWithLoss);
}

}  // namespace
}  // namespace tvr
