// Unicode text read into TvrCode and written back (unicode/unicode_round_trip.h)
// against the two general conversions, ToTvrCode and FromTvrCode (or
// FromTvrCodeToUtf8): every unit alone; every pair of the units the steps
// look at (ASCII, the Malayalam block, the general punctuation, and a few
// beyond standing for the rest); every triple of the Malayalam block with
// the joiners and a few others, apart by spaces and run together; the
// word list; and TvrConvert at every capacity, guard units after it.
#include "unicode/unicode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/utf8.h"
#include "test_util.h"
#include "tvr_koriva.h"

namespace tvr {
namespace {

using tvr_test::Hex;

std::u16string GeneralUtf16(const CMal_TvrCode_UNICODE& c, const std::u16string& text, int32_t capacity) {
  std::vector<char> codes(20 * text.size() + 4096);
  c.ToTvrCode(text.c_str(), -1, codes.data(), static_cast<int32_t>(codes.size()));
  std::vector<char16_t> out(static_cast<size_t>(capacity) + 1);
  c.FromTvrCode(codes.data(), -1, out.data(), capacity);
  return out.data();
}

std::string GeneralUtf8(const CMal_TvrCode_UNICODE& c, const std::u16string& text, int32_t capacity) {
  std::vector<char> codes(20 * text.size() + 4096);
  c.ToTvrCode(text.c_str(), -1, codes.data(), static_cast<int32_t>(codes.size()));
  std::vector<char> out(static_cast<size_t>(capacity) + 1);
  c.FromTvrCodeToUtf8(codes.data(), out.data(), capacity, static_cast<int32_t>(codes.size()));
  return out.data();
}

// The first unit where the two differ, with some units around it.
std::string WhereTheyDiffer(const std::u16string& text, const std::u16string& want, const std::u16string& got) {
  size_t i = 0;
  while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
  const size_t from = i > 6 ? i - 6 : 0;
  return "at " + std::to_string(i) + ": text " + Hex(text.substr(from, 14)) + "\n general " +
         Hex(want.substr(from, 14)) + "\n copied  " + Hex(got.substr(from, 14));
}

// The round trip of `text` both ways against the general conversions, with
// room for all of it.
void ExpectAsGeneral(const CMal_TvrCode_UNICODE& c, const std::u16string& text) {
  const int32_t room = static_cast<int32_t>(20 * text.size() + 4096);
  std::vector<char> codes(static_cast<size_t>(room));
  std::vector<char16_t> out16(static_cast<size_t>(room));
  const int32_t n16 = c.RoundTripToUtf16(text.c_str(), static_cast<int32_t>(text.size()), out16.data(), room, codes.data());
  ASSERT_GE(n16, 0) << "the round trip did not run";
  const std::u16string want16 = GeneralUtf16(c, text, room);
  const std::u16string got16(out16.data(), static_cast<size_t>(n16));
  EXPECT_EQ(want16, got16) << WhereTheyDiffer(text, want16, got16);
  EXPECT_EQ(out16[static_cast<size_t>(n16)], 0);

  std::vector<char> out8(static_cast<size_t>(room));
  const int32_t n8 = c.RoundTripToUtf8(text.c_str(), static_cast<int32_t>(text.size()), out8.data(), room, codes.data());
  ASSERT_GE(n8, 0);
  EXPECT_EQ(GeneralUtf8(c, text, room), std::string(out8.data(), static_cast<size_t>(n8)));
  EXPECT_EQ(out8[static_cast<size_t>(n8)], 0);
}

// ASCII, the Malayalam block, the general punctuation, and units beyond
// them for the rest.
std::vector<char16_t> LookedAt() {
  std::vector<char16_t> units;
  for (char16_t u = 1; u < 0x80; ++u) units.push_back(u);
  for (char16_t u = 0x0D00; u < 0x0D80; ++u) units.push_back(u);
  for (char16_t u = 0x2000; u < 0x2070; ++u) units.push_back(u);
  for (char16_t u : {0x00A0, 0x00E9, 0x0900, 0x0D80, 0x20A8, 0x25CC, 0xD800, 0xDC00, 0xFEFF, 0xFFFD, 0xFFFF})
    units.push_back(u);
  return units;
}

TEST(UnicodeRoundTripTest, EveryUnitAloneAndBesideEveryOther) {
  const CMal_TvrCode_UNICODE c;
  std::u16string alone;
  for (uint32_t u = 1; u < 0x10000; ++u) alone += {static_cast<char16_t>(u), u' '};
  ExpectAsGeneral(c, alone);
  // Each unit before and after those the steps look at, apart by spaces.
  const std::vector<char16_t> looked = LookedAt();
  for (uint32_t u = 1; u < 0x10000; u += u < 0x3000 ? 1 : 61) {
    std::u16string pairs;
    for (char16_t v : looked) pairs += {static_cast<char16_t>(u), v, u' ', v, static_cast<char16_t>(u), u' '};
    ExpectAsGeneral(c, pairs);
    if (HasFailure()) return;
  }
}

TEST(UnicodeRoundTripTest, EveryTripleOfTheMalayalamBlock) {
  const CMal_TvrCode_UNICODE c;
  std::vector<char16_t> units;
  for (char16_t u = 0x0D00; u < 0x0D80; ++u) units.push_back(u);
  for (char16_t u : {0x0020, 0x000A, 0x0027, 0x0061, 0x200C, 0x200D, 0x2018, 0x2019, 0xD800, 0xDC00}) units.push_back(u);
  for (char16_t a : units) {
    std::u16string apart, together;
    for (char16_t b : units)
      for (char16_t d : units) {
        apart += {a, b, d, u' '};
        together += {a, b, d};
      }
    ExpectAsGeneral(c, apart);
    ExpectAsGeneral(c, together);
    if (HasFailure()) return;
  }
}

// Words of the units the steps look at, of every length to twelve, most
// of them plain Malayalam with now and then a unit that does not come back
// as it is: the parts converted the general way start and end everywhere.
TEST(UnicodeRoundTripTest, RandomWords) {
  const CMal_TvrCode_UNICODE c;
  const std::vector<char16_t> looked = LookedAt();
  std::mt19937 random(12);
  for (int round = 0; round < 40; ++round) {
    std::u16string text;
    while (text.size() < 20000) {
      const size_t length = random() % 13;
      for (size_t i = 0; i < length; ++i)
        text += random() % 8 == 0 ? looked[random() % looked.size()] : static_cast<char16_t>(0x0D15 + random() % 0x40);
      text += random() % 5 == 0 ? u'\n' : u' ';
    }
    if (round % 2 == 1) text.pop_back();  // ending in a word
    ExpectAsGeneral(c, text);
    if (HasFailure()) return;
  }
}

TEST(UnicodeRoundTripTest, WordList) {
  const CMal_TvrCode_UNICODE c;
  std::u16string text;
  for (const std::string& w : tvr_test::LoadWordList()) {
    std::vector<char16_t> units(w.size() + 1);
    const int32_t n = static_cast<int32_t>(w.size());
    text.append(units.data(), static_cast<size_t>(platform::Utf8ToUtf16(w.data(), n, units.data(), n)));
    text += text.size() % 7 == 0 ? u"\n" : u" ";
  }
  ExpectAsGeneral(c, text);
}

// Through TvrConvert, all four ways, at every capacity: a result that does
// not fit whole is cut where the general conversion cuts it, and nothing is
// written past the capacity.
TEST(UnicodeRoundTripTest, EveryCapacityThroughTvrConvert) {
  const CMal_TvrCode_UNICODE c;
  const std::u16string text = u"\u0D15\u0D4C \u0D7B\u0D2E\u0D4D\u0D2E 'a' \u0D15\u0D41\u200D \U0001F600 \u0D2E\u0D3E\u0D7C";
  std::vector<char> utf8(4 * text.size() + 1);
  platform::Utf16ToUtf8(text.c_str(), static_cast<int32_t>(text.size()), utf8.data(), static_cast<int32_t>(utf8.size()));
  const int32_t whole = 4 * static_cast<int32_t>(text.size()) + 8;
  for (int32_t capacity = 1; capacity <= whole; ++capacity) {
    const std::u16string want16 = GeneralUtf16(c, text, capacity);
    const std::string want8 = GeneralUtf8(c, text, capacity);
    for (const void* input : {static_cast<const void*>(text.c_str()), static_cast<const void*>(utf8.data())}) {
      const char* from = input == text.c_str() ? "UNICODE" : "UTF-8";
      tvr_test::GuardedBuffer<char16_t> out16(capacity);
      EXPECT_EQ(TvrConvert(input, from, out16.data(), "UNICODE", capacity), static_cast<int32_t>(want16.size()));
      EXPECT_EQ(std::u16string(out16.data()), want16) << from << " capacity " << capacity;
      EXPECT_TRUE(out16.Check());
      tvr_test::GuardedBuffer<char> out8(capacity);
      EXPECT_EQ(TvrConvert(input, from, out8.data(), "UTF-8", capacity), static_cast<int32_t>(want8.size()));
      EXPECT_EQ(std::string(out8.data()), want8) << from << " capacity " << capacity;
      EXPECT_TRUE(out8.Check());
    }
  }
}

}  // namespace
}  // namespace tvr
