// UTF-8 <-> UTF-16 conversion of the platform layer.  The same cases run on
// every build: natively on the portable converters and, cross-built, on the
// Windows layer under Wine or Windows, so that both give identical results
// for well-formed and malformed text.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/utf8_portable.h"
#include "test_util.h"

namespace {

using tvr::platform::Utf16ToUtf8;
using tvr::platform::Utf8ToUtf16;
using tvr_test::Bytes;
using tvr_test::GuardedBuffer;
using tvr_test::Hex;
using tvr_test::Units;

// No decode case below produces this unit, so a decoded unit written past the capacity cannot pass
// for an untouched guard.
constexpr char16_t kFill = 0x5A5A;
constexpr int kGuard = 8;

// Decodes `in` into a buffer of `capacity` units with guard units after it.
std::u16string Decode(const std::string& in, int32_t capacity, int32_t* result = nullptr) {
  // The guard units belong to the same allocation, so an overrun of up to eight units lands in
  // owned memory and is reported. They also give capacity 0 a valid pointer.
  std::vector<char16_t> buf(static_cast<size_t>(capacity) + kGuard, kFill);
  const int32_t n = Utf8ToUtf16(in.data(), static_cast<int32_t>(in.size()), buf.data(), capacity);
  if (result) *result = n;
  // With capacity 2 this checks units 2 to 9. Units between the result's length and the capacity
  // are not checked.
  for (int i = 0; i < kGuard; ++i) EXPECT_EQ(buf[static_cast<size_t>(capacity) + i], kFill) << "written past capacity " << capacity;
  EXPECT_GE(n, 0);
  EXPECT_LE(n, capacity);
  // The expectations above record a failure but do not stop the function, so a negative count
  // still arrives here and must not turn into a huge size_t.
  return std::u16string(buf.data(), static_cast<size_t>(n < 0 ? 0 : n));
}

// Hex text can hold ill-formed bytes and zeros: "41 00 42" is three bytes, where a literal read as
// a C string would end after the first.
struct DecodeCase {
  const char* what;
  const char* utf8;   // bytes in hex
  const char* utf16;  // units in hex
};

// Each maximal ill-formed subsequence becomes one U+FFFD.
const DecodeCase kDecodeCases[] = {
    {"empty", "", ""},
    {"ASCII", "41 7F", "0041 007F"},
    {"zero byte inside the text", "41 00 42", "0041 0000 0042"},
    {"two-byte character", "C3 A9", "00E9"},
    {"Malayalam ka", "E0 B4 95", "0D15"},
    {"byte order mark is kept", "EF BB BF 41", "FEFF 0041"},
    {"noncharacter U+FFFF is kept", "EF BF BF", "FFFF"},
    {"last character before the surrogates", "ED 9F BF", "D7FF"},
    {"four-byte character becomes a surrogate pair", "F0 9F 98 80", "D83D DE00"},
    {"highest code point", "F4 8F BF BF", "DBFF DFFF"},
    {"lowest four-byte code point", "F0 90 80 80", "D800 DC00"},
    {"two-byte lead at the end", "C3", "FFFD"},
    {"three-byte sequence cut short at the end", "E0 B4", "FFFD"},
    {"three-byte sequence cut short before ASCII", "E0 B4 41", "FFFD 0041"},
    {"four-byte sequence cut short at the end", "F0 9F 98", "FFFD"},
    {"four-byte sequence cut short before ASCII", "F0 9F 98 41", "FFFD 0041"},
    {"cut short before another lead", "E0 B4 E0 B4 95", "FFFD 0D15"},
    {"lone continuation bytes", "80 BF", "FFFD FFFD"},
    {"overlong two-byte NUL", "C0 80", "FFFD FFFD"},
    {"overlong two-byte", "C1 BF", "FFFD FFFD"},
    {"overlong three-byte", "E0 80 80", "FFFD FFFD FFFD"},
    {"overlong three-byte, highest", "E0 9F BF", "FFFD FFFD FFFD"},
    {"overlong four-byte", "F0 80 80 80", "FFFD FFFD FFFD FFFD"},
    {"overlong four-byte, highest", "F0 8F BF BF", "FFFD FFFD FFFD FFFD"},
    {"high surrogate encoded", "ED A0 80", "FFFD FFFD FFFD"},
    {"low surrogate encoded", "ED BF BF", "FFFD FFFD FFFD"},
    {"surrogate pair encoded as two characters", "ED A0 BD ED B8 80", "FFFD FFFD FFFD FFFD FFFD FFFD"},
    {"above U+10FFFF", "F4 90 80 80", "FFFD FFFD FFFD FFFD"},
    {"bytes F5 to FF", "F5 F6 F7 F8 F9 FA FB FC FD FE FF", "FFFD FFFD FFFD FFFD FFFD FFFD FFFD FFFD FFFD FFFD FFFD"},
    {"F5 lead with continuations", "F5 80 80 80", "FFFD FFFD FFFD FFFD"},
    {"old five-byte form", "F8 88 80 80 80", "FFFD FFFD FFFD FFFD FFFD"},
    {"byte order marks of UTF-16", "FE FF 41", "FFFD FFFD 0041"},
    {"Unicode's example of maximal subparts", "61 F1 80 80 E1 80 C2 62 80 63 80 BF 64",
     "0061 FFFD FFFD FFFD 0062 FFFD 0063 FFFD FFFD 0064"},
    {"malformed between Malayalam letters", "E0 B4 95 C3 E0 B4 95", "0D15 FFFD 0D15"},
};

TEST(Utf8Test, DecodesLeniently) {
  for (const DecodeCase& c : kDecodeCases) {
    const std::string in = Bytes(c.utf8);
    const std::u16string expected = Units(c.utf16);
    // A byte yields at most one unit, even when each becomes its own U+FFFD, and four bytes of one
    // character yield two. The input's size is therefore room enough, and no case here is cut by
    // the capacity.
    const std::u16string got = Decode(in, static_cast<int32_t>(in.size()) + 4);
    EXPECT_EQ(Hex(got), Hex(expected)) << c.what << ": " << c.utf8;
  }
}

// A result that does not fit ends after the last whole character that does;
// a surrogate pair is never split.
TEST(Utf8Test, DecodingStopsAtTheCapacity) {
  const std::string in = Bytes("41 F0 9F 98 80 E0 B4 95");  // A, U+1F600, ka
  const struct {
    int32_t capacity;
    const char* utf16;
  } kCuts[] = {{0, ""}, {1, "0041"}, {2, "0041"}, {3, "0041 D83D DE00"}, {4, "0041 D83D DE00 0D15"}};
  for (const auto& cut : kCuts) {
    int32_t n = -1;
    const std::u16string got = Decode(in, cut.capacity, &n);
    // Decode returns exactly as many units as the converter reported, so this also pins the count:
    // 1 for capacity 2, not 2.
    EXPECT_EQ(Hex(got), Hex(Units(cut.utf16))) << "capacity " << cut.capacity;
    EXPECT_EQ(n, static_cast<int32_t>(got.size()));
  }
}

// The expected bytes leave out the terminator that the capacity includes, so a three-byte letter
// needs capacity 4.
struct EncodeCase {
  const char* what;
  const char* utf16;
  int32_t capacity;  // bytes, terminator included
  const char* utf8;
};

// A lone surrogate is encoded as U+FFFD, three bytes. In the pair cases, capacity 5 less the
// terminator and the 41 leaves three bytes, one too few for the pair; capacity 6 leaves the four
// it needs.
const EncodeCase kEncodeCases[] = {
    {"ASCII", "0041 007F", 8, "41 7F"},
    {"two-byte character", "00E9", 8, "C3 A9"},
    {"Malayalam", "0D15 0D47", 8, "E0 B4 95 E0 B5 87"},
    {"surrogate pair", "D83D DE00", 8, "F0 9F 98 80"},
    {"lone high surrogate", "D800", 8, "EF BF BD"},
    {"lone low surrogate", "DC00", 8, "EF BF BD"},
    {"high surrogate before ASCII", "D800 0041", 8, "EF BF BD 41"},
    {"surrogates in the wrong order", "DC00 D800", 8, "EF BF BD EF BF BD"},
    {"high surrogate at the end", "0041 D83D", 8, "41 EF BF BD"},
    {"capacity 1 holds only the terminator", "0041", 1, ""},
    {"exact fit", "0D15", 4, "E0 B4 95"},
    {"one byte short: the character is left out whole", "0D15", 3, ""},
    {"cut after the last whole character", "0D15 0D15", 6, "E0 B4 95"},
    {"the next character fits", "0D15 0D15", 7, "E0 B4 95 E0 B4 95"},
    {"surrogate pair not split", "0041 D83D DE00", 5, "41"},
    {"surrogate pair fits", "0041 D83D DE00", 6, "41 F0 9F 98 80"},
    {"lone surrogate written whole or not at all", "0041 D800", 4, "41"},
};

TEST(Utf8Test, Encodes) {
  for (const EncodeCase& c : kEncodeCases) {
    const std::u16string in = Units(c.utf16);
    GuardedBuffer<char> out(c.capacity);
    const int32_t n = Utf16ToUtf8(in.data(), static_cast<int32_t>(in.size()), out.data(), c.capacity);
    EXPECT_TRUE(out.Check()) << c.what;
    EXPECT_EQ(Hex(out.Text()), Hex(Bytes(c.utf8))) << c.what;
    // The returned count excludes the terminator: the exact fit of 0D15 in 4 bytes returns 3.
    EXPECT_EQ(n, static_cast<int32_t>(out.Text().size())) << c.what;
  }
}

// Zero is returned for no capacity, for a null output and for empty input alike, so a caller
// cannot tell these apart by the count.
TEST(Utf8Test, EncodingWithoutRoomWritesNothing) {
  const std::u16string in = Units("0041");
  GuardedBuffer<char> out(0);
  EXPECT_EQ(Utf16ToUtf8(in.data(), 1, out.data(), 0), 0);
  EXPECT_TRUE(out.Check());
  EXPECT_EQ(Utf16ToUtf8(in.data(), 1, nullptr, 8), 0);
  // Unlike the two calls before it, this one has room for a terminator, and the output must read
  // as an empty string.
  GuardedBuffer<char> empty(4);
  EXPECT_EQ(Utf16ToUtf8(in.data(), 0, empty.data(), 4), 0);
  EXPECT_TRUE(empty.Check());
  EXPECT_EQ(empty.Text(), "");
}

// Every single unit, and every pair of units around the surrogate ranges,
// encode as the portable encoder does, at every capacity up to the whole.
// On Windows this compares the system's encoder with it.
TEST(Utf8Test, EncodingAgreesWithThePortableEncoder) {
  // These lie on both sides of the step from two to three bytes (07FF, 0800) and at the ends of
  // the high and low surrogate ranges. Pairing each with each gives valid pairs such as D800 DC00,
  // reversed ones, and lone surrogates beside ordinary units.
  static const char16_t kEdges[] = {0x0041, 0x07FF, 0x0800, 0xD7FF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFF};
  std::vector<std::u16string> inputs;
  // The counter is wider than char16_t, which would wrap from FFFF to 0 and never end the loop.
  for (unsigned u = 1; u <= 0xFFFF; ++u) inputs.push_back(std::u16string(1, static_cast<char16_t>(u)));
  for (char16_t a : kEdges)
    for (char16_t b : kEdges) inputs.push_back({a, b});
  int failures = 0;
  // The longest input has two units, so the largest capacity tried is 4 * 2 + 1 = 9.
  char got[16], want[16];
  for (const std::u16string& in : inputs) {
    const int32_t n = static_cast<int32_t>(in.size());
    // A unit needs at most three bytes, so the last capacity holds the whole text and its
    // terminator, and the smaller ones cut it at each possible byte.
    for (int32_t capacity = 1; capacity <= 4 * n + 1; ++capacity) {
      const int32_t g = Utf16ToUtf8(in.data(), n, got, capacity);
      const int32_t w = tvr::platform::portable::Utf16ToUtf8(in.data(), n, want, capacity);
      // The count rises only on a mismatch, because && skips the increment otherwise. Mismatches
      // after the tenth are still counted for the final check but no longer printed.
      if ((g != w || std::string(got, static_cast<size_t>(g)) != std::string(want, static_cast<size_t>(w))) && ++failures <= 10)
        ADD_FAILURE() << Hex(in) << " capacity " << capacity << ": " << Hex(std::string(got, static_cast<size_t>(g)))
                      << " but portable " << Hex(std::string(want, static_cast<size_t>(w)));
    }
  }
  EXPECT_EQ(failures, 0);
}

// The hunspell-ml words make the round trip unchanged.
TEST(Utf8Test, WordListRoundTrip) {
  const std::vector<std::string> words = tvr_test::LoadWordList();
  std::vector<char16_t> units;
  std::vector<char> back;
  int failures = 0;
  for (const std::string& w : words) {
    const int32_t n = static_cast<int32_t>(w.size());
    // Refilling both buffers for each word keeps the previous word's result from passing for this
    // one's.
    units.assign(w.size(), 0);
    back.assign(w.size() + 1, 'x');
    const int32_t m = Utf8ToUtf16(w.data(), n, units.data(), n);
    // The encoder needs one byte more than the text for its terminator. The decoder above writes
    // none, so n units are enough for it.
    const int32_t k = Utf16ToUtf8(units.data(), m, back.data(), n + 1);
    // The length is compared first, so the string is built only when k equals n and stays inside
    // the buffer. The message has no such guarantee and clamps a negative k itself.
    if ((k != n || std::string(back.data(), static_cast<size_t>(k)) != w) && ++failures <= 10)
      ADD_FAILURE() << "round trip of " << Hex(w) << " gave " << Hex(std::string(back.data(), static_cast<size_t>(k > 0 ? k : 0)));
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
