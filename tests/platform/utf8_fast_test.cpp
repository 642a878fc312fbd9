// The portable UTF-8 converters decode runs of well-formed text 64 bytes at
// a time and ASCII and most three-byte sequences in lines of their own, and
// encode the BMP outside the surrogates without a branch on the length,
// before falling back to the one-sequence codec.  These tests hold them to
// plain loops over that codec: every string of up to three bytes, every
// unit and the surrogate edges, each at every capacity up to the whole, and
// long random texts of the bytes and units where the fast lines start and
// stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/utf8_block.h"
#include "platform/utf8_portable.h"
#include "platform/utf8_sequence.h"
#include "test_util.h"

namespace {

using tvr::platform::DecodeUtf8Sequence;
using tvr::platform::EncodeUtf8Sequence;
using tvr::platform::Utf8LengthOf;
using tvr_test::Hex;

// One sequence at a time, as the codec alone decodes.
int32_t ReferenceDecode(const unsigned char* p, int32_t n, char16_t* out, int32_t capacity) {
  int32_t i = 0, w = 0;
  while (i < n) {
    char16_t units[2];
    int32_t count;
    bool replaced;
    const int32_t taken = DecodeUtf8Sequence(p + i, static_cast<std::size_t>(n - i), units, count, replaced);
    if (w + count > capacity) break;
    for (int32_t k = 0; k < count; ++k) out[w++] = units[k];
    i += taken;
  }
  return w;
}

int32_t ReferenceEncode(const char16_t* s, int32_t n, unsigned char* out, int32_t capacity) {
  int32_t i = 0, w = 0;
  while (i < n) {
    int32_t units;
    const int32_t len = Utf8LengthOf(s + i, static_cast<std::size_t>(n - i), units);
    if (w + len + 1 > capacity) break;
    int32_t bytes;
    bool replaced;
    i += EncodeUtf8Sequence(s + i, static_cast<std::size_t>(n - i), out + w, bytes, replaced);
    w += bytes;
  }
  out[w] = 0;
  return w;
}

TEST(Utf8FastTest, DecodingEveryStringOfUpToThreeBytes) {
  int failures = 0;
  unsigned char in[3];
  char16_t got[8], want[8];
  for (uint32_t v = 0; v < (1u << 24); ++v) {
    in[0] = static_cast<unsigned char>(v >> 16);
    in[1] = static_cast<unsigned char>(v >> 8);
    in[2] = static_cast<unsigned char>(v);
    // Shorter strings only once each: the leading bytes of a zero-padded value.
    const int32_t lengths = (v & 0xFFFFu) == 0 ? 3 : (v & 0xFFu) == 0 ? 2 : 1;
    for (int32_t l = 0; l < lengths; ++l) {
      const int32_t n = 3 - l;
      for (int32_t capacity = 0; capacity <= n; ++capacity) {
        const int32_t g = tvr::platform::portable::Utf8ToUtf16(reinterpret_cast<const char*>(in), n, got, capacity);
        const int32_t w = ReferenceDecode(in, n, want, capacity);
        if ((g != w || std::u16string(got, static_cast<size_t>(g)) != std::u16string(want, static_cast<size_t>(w))) &&
            ++failures <= 10)
          ADD_FAILURE() << Hex(std::string(reinterpret_cast<char*>(in), static_cast<size_t>(n))) << " capacity "
                        << capacity << ": " << Hex(std::u16string(got, static_cast<size_t>(g))) << " but "
                        << Hex(std::u16string(want, static_cast<size_t>(w)));
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(Utf8FastTest, EncodingEveryUnitAndTheSurrogateEdges) {
  static const char16_t kEdges[] = {0x0000, 0x0041, 0x007F, 0x0080, 0x07FF, 0x0800, 0x0D15, 0xD7FF, 0xD800,
                                    0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFF};
  std::vector<std::u16string> inputs;
  for (unsigned u = 0; u <= 0xFFFF; ++u) inputs.push_back(std::u16string(1, static_cast<char16_t>(u)));
  for (char16_t a : kEdges)
    for (char16_t b : kEdges)
      for (char16_t c : kEdges) inputs.push_back({a, b, c});
  int failures = 0;
  unsigned char got[16], want[16];
  for (const std::u16string& in : inputs) {
    const int32_t n = static_cast<int32_t>(in.size());
    for (int32_t capacity = 1; capacity <= 4 * n + 1; ++capacity) {
      const int32_t g = tvr::platform::portable::Utf16ToUtf8(in.data(), n, reinterpret_cast<char*>(got), capacity);
      const int32_t w = ReferenceEncode(in.data(), n, want, capacity);
      if ((g != w || std::memcmp(got, want, static_cast<size_t>(w) + 1) != 0) && ++failures <= 10)
        ADD_FAILURE() << Hex(in) << " capacity " << capacity;
    }
  }
  EXPECT_EQ(failures, 0);
}

// Texts long enough for the blocks, of bytes chosen where the byte classes
// meet: ASCII, continuation bytes at the edges of the narrow ranges, the
// lead bytes of every length and the bytes that never start a character;
// mostly characters (Malayalam, two-byte, four-byte, and the ill-formed
// surrogate and overlong three-byte forms), so that runs form, with single
// bytes in between that break them.
TEST(Utf8FastTest, DecodingLongTextsAgreesWithTheCodecAtEveryCapacity) {
  static const unsigned char kBytes[] = {0x00, 0x0A, 0x20, 0x41, 0x7F, 0x80, 0x8F, 0x9F, 0xA0, 0xBF,
                                         0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF,
                                         0xF0, 0xF4, 0xF5, 0xFF};
  static const char* const kCharacters[] = {"\xE0\xB4\x95", "\xE0\xB5\x8D", "\xE2\x80\x8D", "\xED\x9F\xBF",
                                            "\xEE\x80\x80", "\xC4\x81", "\xF0\x9F\x98\x80", " ", "a", "\n",
                                            "\xED\xA0\x80", "\xE0\x9F\xBF"};  // a surrogate, an overlong form
  std::mt19937 rng(20261224);
  int failures = 0;
  std::vector<char16_t> got, want;
  for (int round = 0; round < 400 && failures == 0; ++round) {
    std::string text;
    const size_t length = 60 + rng() % 400;
    const unsigned breaks = rng() % 4;  // how often a single byte comes between characters
    while (text.size() < length) {
      if (rng() % 16 < breaks)
        text += static_cast<char>(kBytes[rng() % sizeof kBytes]);
      else
        text += kCharacters[rng() % (sizeof kCharacters / sizeof kCharacters[0])];
    }
    if (round % 8 == 0) text.assign(length, 'x');  // the all-ASCII block
    const int32_t n = static_cast<int32_t>(text.size());
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    for (int32_t capacity : {0, 1, 63, 64, 65, n / 2, n - 1, n}) {
      if (capacity < 0) continue;
      got.assign(static_cast<size_t>(capacity) + 4, 0x5A5A);
      want.assign(static_cast<size_t>(capacity) + 4, 0x5A5A);
      const int32_t g = tvr::platform::portable::Utf8ToUtf16(text.data(), n, got.data(), capacity);
      const int32_t w = ReferenceDecode(p, n, want.data(), capacity);
      if ((g != w || got != want) && ++failures <= 5)
        ADD_FAILURE() << Hex(text) << " capacity " << capacity << ": " << g << " units but " << w;
    }
  }
  EXPECT_EQ(failures, 0);
}

// A block decoder may write a few units after its own where the text goes
// on (DecodeUtf8BlockGathered); the units after it must write over them,
// whatever is left of the text and the room: texts of the characters that
// give the fewest units per byte (three-byte ones, ill-formed bytes) and the
// most (ASCII), ending at every length past a block, at every capacity.
TEST(Utf8FastTest, DecodingLeavesNothingAfterTheUnits) {
  static const char* const kCharacters[] = {"\xE0\xB4\x95", "\xE0\xB5\x8D", "\xE0\xB4\xBF", " ",
                                            "\xF0\x9F\x98\x80", "\xE0\xB4", "\xC4\x81"};
  std::mt19937 rng(20261227);
  int failures = 0;
  std::vector<char16_t> got, want;
  for (int32_t length = 60; length < 220 && failures == 0; ++length) {
    for (int round = 0; round < 3; ++round) {
      const unsigned kinds = round == 0 ? 1 : round == 1 ? 4 : 7;
      std::string text;
      while (text.size() < static_cast<size_t>(length)) text += kCharacters[rng() % kinds];
      const int32_t n = static_cast<int32_t>(text.size());
      for (int32_t capacity = 0; capacity <= n + 1; ++capacity) {
        got.assign(static_cast<size_t>(n) + 8, 0x5A5A);
        want.assign(static_cast<size_t>(n) + 8, 0x5A5A);
        const int32_t g = tvr::platform::portable::Utf8ToUtf16(text.data(), n, got.data(), capacity);
        const int32_t w = ReferenceDecode(reinterpret_cast<const unsigned char*>(text.data()), n, want.data(), capacity);
        if ((g != w || got != want) && ++failures <= 5)
          ADD_FAILURE() << Hex(text) << " capacity " << capacity << ": " << g << " units but " << w;
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

#ifdef TVR_UTF8_BLOCK_SSSE3
// The shuffling block decoders (SSSE3, AVX2) take the bytes the plain one
// takes and write the same units, in blocks of characters of every length
// (each run of four lengths is one of the shuffles), the forms the blocks
// stop at, and single bytes that break them, wherever in either half of a
// 32-byte vector they fall.
TEST(Utf8FastTest, ShuffledBlocksAreThePlainBlocks) {
  ASSERT_TRUE(tvr::platform::Utf8ShuffleAvailable()) << "the processor has no SSSE3";
  using Decoder = int32_t (*)(const unsigned char*, char16_t*, int32_t&);
#ifdef TVR_UTF8_BLOCK_AVX2
  ASSERT_TRUE(tvr::platform::Utf8Avx2Available()) << "the processor has no AVX2";
  static const Decoder kDecoders[] = {tvr::platform::DecodeUtf8BlockShuffled, tvr::platform::DecodeUtf8BlockAvx2,
                                      tvr::platform::DecodeUtf8BlockGathered};
#else
  static const Decoder kDecoders[] = {tvr::platform::DecodeUtf8BlockShuffled};
#endif
  using tvr::platform::kUtf8BlockReach;
  static const char* const kCharacters[] = {"\xE0\xB4\x95", "\xE0\xB5\x8D", "\xE2\x80\x8D", "\xED\x9F\xBF",
                                            "\xEF\xBF\xBF", "\xE0\xA0\x80", "\xC2\x80", "\xDF\xBF",
                                            "\xC4\x81", " ", "\x7F", "\n",
                                            "\xF0\x9F\x98\x80", "\xED\xA0\x80", "\xE0\x9F\xBF", "\xC1\xBF"};
  static const unsigned char kBytes[] = {0x80, 0xBF, 0xC0, 0xC2, 0xE0, 0xED, 0xF5, 0xFF};
  std::mt19937 rng(20261226);
  int failures = 0;
  for (int round = 0; round < 200000 && failures < 10; ++round) {
    std::string text;
    const unsigned kinds = round % 3 == 0 ? 12 : round % 3 == 1 ? 16 : 3;  // well-formed only, all, Malayalam
    const unsigned breaks = rng() % 3 == 0 ? 1 : 0;
    while (text.size() < kUtf8BlockReach) {
      if (breaks != 0 && rng() % 32 == 0)
        text += static_cast<char>(kBytes[rng() % sizeof kBytes]);
      else
        text += kCharacters[rng() % kinds];
    }
    if (round % 16 == 5) {  // ASCII, but perhaps for one byte anywhere in the reach
      text.assign(kUtf8BlockReach, 'a');
      if (breaks != 0) text[rng() % kUtf8BlockReach] = static_cast<char>(kBytes[rng() % sizeof kBytes]);
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    char16_t plain[tvr::platform::kUtf8Block + 8] = {};
    int32_t plainUnits = -1;
    const int32_t plainTaken = tvr::platform::DecodeUtf8Block(p, plain, plainUnits);
    for (size_t d = 0; d < sizeof kDecoders / sizeof kDecoders[0]; ++d) {
      char16_t shuffled[tvr::platform::kUtf8Block + 8];
      std::fill(shuffled, shuffled + tvr::platform::kUtf8Block + 8, u'\x5A5A');
      int32_t shuffledUnits = -1;
      const int32_t shuffledTaken = kDecoders[d](p, shuffled, shuffledUnits);
      const bool within = std::u16string(shuffled + tvr::platform::kUtf8Block, 8) == std::u16string(8, u'\x5A5A');
      if ((plainTaken != shuffledTaken || plainUnits != shuffledUnits || !within ||
           std::u16string(plain, static_cast<size_t>(plainUnits)) !=
               std::u16string(shuffled, static_cast<size_t>(shuffledUnits))) &&
          ++failures <= 10)
        ADD_FAILURE() << "decoder " << d << ", " << Hex(text) << ": " << shuffledTaken << " bytes, " << shuffledUnits
                      << " units but " << plainTaken << ", " << plainUnits;
    }
  }
  EXPECT_EQ(failures, 0);
}
#endif

// The encoder's stores run ahead of the text it writes; every byte after
// the terminator stays as it was.
TEST(Utf8FastTest, EncodingLongTextsAgreesWithTheCodecAndLeavesTheRestAlone) {
  static const char16_t kUnits[] = {0x0020, 0x0041, 0x007F, 0x0080, 0x0101, 0x07FF, 0x0800, 0x0D15, 0x0D4D,
                                    0x200D, 0xD7FF, 0xD83D, 0xDE00, 0xDFFF, 0xE000, 0xFFFF};
  std::mt19937 rng(20261225);
  int failures = 0;
  std::vector<unsigned char> got, want;
  for (int round = 0; round < 300 && failures == 0; ++round) {
    std::u16string text(1 + rng() % 200, u' ');
    for (char16_t& u : text) u = kUnits[rng() % (sizeof kUnits / sizeof kUnits[0])];
    const int32_t n = static_cast<int32_t>(text.size());
    for (int32_t capacity = 1; capacity <= 3 * n + 2; capacity += 1 + static_cast<int32_t>(rng() % 5)) {
      got.assign(static_cast<size_t>(capacity) + 4, 0xA5);
      want.assign(static_cast<size_t>(capacity) + 4, 0xA5);
      const int32_t g = tvr::platform::portable::Utf16ToUtf8(text.data(), n, reinterpret_cast<char*>(got.data()), capacity);
      const int32_t w = ReferenceEncode(text.data(), n, want.data(), capacity);
      if ((g != w || got != want) && ++failures <= 5) ADD_FAILURE() << Hex(text) << " capacity " << capacity;
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace

// The offsets of decoded units, eight at a time: each unit's character
// begins where the UTF-8 of the units before it ends, at every count
// around the eight-unit loads, from an offset past 32 bits, and nothing is
// written after the last.
TEST(Utf8FastTest, OffsetsOfUnitsFollowTheirUtf8Lengths) {
  static const char16_t kUnits[] = {u'a', 0x7F, 0x80, 0x7FF, 0x800, 0x0D15, 0xD7FF, 0xE000, 0xFFFF};
  std::mt19937 rng(20261224);
  for (std::size_t n = 0; n <= 40; ++n) {
    for (int round = 0; round < 50; ++round) {
      std::vector<char16_t> units(n);
      for (char16_t& u : units) u = kUnits[rng() % (sizeof kUnits / sizeof kUnits[0])];
      const uint64_t from = (uint64_t{1} << 33) + rng();
      std::vector<uint64_t> offsets(n + 4, 0xA5A5A5A5u);
      tvr::platform::portable::Utf8OffsetsOf(units.data(), n, from, offsets.data());
      uint64_t at = from;
      for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(offsets[i], at) << "unit " << i << " of " << n;
        unsigned char bytes[4];
        int32_t length;
        bool replaced;
        EncodeUtf8Sequence(&units[i], 1, bytes, length, replaced);
        at += static_cast<uint64_t>(length);
      }
      for (std::size_t i = n; i < n + 4; ++i) ASSERT_EQ(offsets[i], 0xA5A5A5A5u) << "written after " << n;
    }
  }
}

// Every unit outside the surrogates, at every place of a load of eight
// among units of each length: the bytes EncodeUtf8Sequence writes, and
// nothing past the room the function asks for.
TEST(Utf8FastTest, EncodingOutsideTheSurrogatesWritesEachUnitsSequence) {
  static const char16_t kNeighbours[] = {u'a', 0x7FF, 0x0D15};
  for (uint32_t u = 1; u < 0x10000; ++u) {
    if (u >= 0xD800 && u < 0xE000) continue;
    for (char16_t neighbour : kNeighbours)
      for (std::size_t n : {std::size_t{1}, std::size_t{8}, std::size_t{19}}) {
        std::vector<char16_t> units(n, neighbour);
        units[u % n] = static_cast<char16_t>(u);
        std::string want;
        for (char16_t v : units) {
          unsigned char bytes[4];
          int32_t length;
          bool replaced;
          EncodeUtf8Sequence(&v, 1, bytes, length, replaced);
          want.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
        }
        const std::size_t room = 3 * n + tvr::platform::portable::kUtf8EncodingSlack;
        std::string out(room + 8, '\x5A');
        const int32_t written = tvr::platform::portable::EncodeUtf8OutsideSurrogates(units.data(), n, &out[0]);
        ASSERT_EQ(out.substr(0, static_cast<std::size_t>(written)), want) << std::hex << u << " among " << neighbour;
        ASSERT_EQ(out.substr(room), std::string(8, '\x5A')) << "written past the room";
      }
  }
}
