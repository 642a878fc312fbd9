// TvrConvert and the pipeline: name validation and its messages, the size
// query, bad arguments, routes, capacity cuts, UTF-8 handling, the
// workspace's growth, concurrent callers, and a round trip over the
// hunspell-ml word list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/utf8.h"
#include "service/app.h"
#include "service/formats.h"
#include "service/library.h"
#include "koriva.h"
#include "test_util.h"
#include "tvr_koriva.h"

namespace {

using tvr_test::Bytes;
using tvr_test::GuardedBuffer;
using tvr_test::Hex;

const char16_t kKeralam[] = u"\x0D15\x0D47\x0D30\x0D33\x0D02";  // കേരളം
const char kKeralamTvr[] = "\x7A\x71\x96\x64\x9A\x64\x58";

std::string ToTvr(const std::u16string& s) {
  std::vector<char> out(static_cast<size_t>(TvrConvert(s.c_str(), "UNICODE", nullptr, "TVRCODE", 0)));
  TvrConvert(s.c_str(), "UNICODE", out.data(), "TVRCODE", static_cast<int32_t>(out.size()));
  return out.data();
}

TEST(Convert, NamesIgnoreCase) {
  char out[64];
  EXPECT_EQ(TvrConvert(kKeralam, "unicode", out, "TvrCode", sizeof out), 7);
  EXPECT_EQ(std::string(out), kKeralamTvr);
  char16_t back[64];
  EXPECT_EQ(TvrConvert(kKeralamTvr, "tvrcode", back, "Unicode", 64), 5);
  EXPECT_EQ(std::u16string(back), kKeralam);
}

TEST(Convert, UnknownNamesPrintOneMessage) {
  struct {
    const char* in;
    const char* out;
    const char* message;
  } cases[] = {
      {"XYZ", "UNICODE", "Invalid input format.\r\n"},
      {"XYZ", "ABC", "Invalid input format.\r\n"},
      {"UNICODE", "utf16", "Invalid output format.\r\n"},
      {"", "UNICODE", "Invalid input format.\r\n"},
  };
  for (const auto& c : cases) {
    char out[8] = "guard";
    ::testing::internal::CaptureStdout();
    const int32_t r = TvrConvert(kKeralam, c.in, out, c.out, sizeof out);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), tvr_test::AsCaptured(c.message)) << c.in << " -> " << c.out;
    EXPECT_EQ(r, 0);
    EXPECT_STREQ(out, "guard");  // the output is not touched
  }
}

TEST(Convert, SizeQueryTouchesNothing) {
  char out[4] = "abc";
  EXPECT_EQ(TvrConvert("0123456789", "TVRCODE", out, "UNICODE", 0), 4296);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(TvrConvert(u"0123456789", "UNICODE", nullptr, "BRAILLE", 0), 4296);
  EXPECT_EQ(TvrConvert("", "BRAILLE", nullptr, "UNICODE", 0), 4096);
}

TEST(Convert, BadArgumentsFailAndWriteNothing) {
  char out[8] = "guard";
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(TvrConvert(nullptr, "UNICODE", out, "TVRCODE", sizeof out), 0);
  EXPECT_EQ(TvrConvert(kKeralam, nullptr, out, "TVRCODE", sizeof out), 0);
  EXPECT_EQ(TvrConvert(kKeralam, "UNICODE", out, nullptr, sizeof out), 0);
  EXPECT_EQ(TvrConvert(kKeralam, "UNICODE", out, "TVRCODE", -1), 0);
  EXPECT_EQ(TvrConvert(kKeralam, "UNICODE", nullptr, "TVRCODE", 10), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_STREQ(out, "guard");
}

TEST(Convert, RoutesAndEmptyInput) {
  const char* byteFormats[] = {"TVRCODE", "UTF-8"};
  const char* unitFormats[] = {"UNICODE", "COLLCODE"};
  for (const char* in : byteFormats)
    for (const char* out : byteFormats) {
      char o[8] = "x";
      EXPECT_EQ(TvrConvert("", in, o, out, sizeof o), 0);
      EXPECT_STREQ(o, "");
    }
  for (const char* in : unitFormats)
    for (const char* out : unitFormats) {
      char16_t o[8] = u"x";
      EXPECT_EQ(TvrConvert(u"", in, o, out, 8), 0);
      EXPECT_EQ(o[0], 0);
    }
  // Accepted names without a route: an empty output and 0, no message.
  ::testing::internal::CaptureStdout();
  char16_t u[8] = u"x";
  EXPECT_EQ(TvrConvert("abc", "BRAILLE", u, "UNICODE", 8), 0);
  EXPECT_EQ(u[0], 0);
  char b[8] = "x";
  EXPECT_EQ(TvrConvert(kKeralam, "UNICODE", b, "TVRKBD", sizeof b), 0);
  EXPECT_STREQ(b, "");
  EXPECT_EQ(TvrConvert(kKeralam, "UNICODE", b, "INSCRIPT", sizeof b), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(Convert, TvrCodeInputIsNormalised) {
  const std::string in = Bytes("7A AA 64 C8");
  char out[16];
  EXPECT_EQ(TvrConvert(in.c_str(), "TVRCODE", out, "TVRCODE", sizeof out), 4);
  EXPECT_EQ(Hex(out), "7A 64 4B 4A");
}

TEST(Convert, CapacityCuts) {
  {
    GuardedBuffer<char16_t> out(1);
    EXPECT_EQ(TvrConvert(kKeralam, "UNICODE", out.data(), "UNICODE", 1), 0);
    EXPECT_TRUE(out.Check());
  }
  // The TVRCODE copy cuts wherever capacity - 1 bytes end, even in an escape.
  {
    GuardedBuffer<char> out(4);
    EXPECT_EQ(TvrConvert(u"A", "UNICODE", out.data(), "TVRCODE", 4), 3);
    EXPECT_EQ(Hex(out.Text()), "FF 30 30");
    EXPECT_TRUE(out.Check());
  }
  // UTF-8 output is cut after the last whole character that fits: each
  // Malayalam character is three bytes.
  for (int32_t cap = 1; cap <= 17; ++cap) {
    GuardedBuffer<char> out(cap);
    const int32_t n = TvrConvert(kKeralam, "UNICODE", out.data(), "UTF-8", cap);
    EXPECT_EQ(n, (cap - 1) / 3 * 3) << cap;
    EXPECT_EQ(static_cast<int32_t>(out.Text().size()), n);
    EXPECT_TRUE(out.Check()) << cap;
  }
  for (int32_t cap = 1; cap <= 8; ++cap) {
    GuardedBuffer<char16_t> out(cap);
    const int32_t n = TvrConvert(kKeralamTvr, "TVRCODE", out.data(), "COLLCODE", cap);
    EXPECT_EQ(n, cap - 1 < 7 ? cap - 1 : 7);
    EXPECT_TRUE(out.Check()) << cap;
  }
}

TEST(Convert, Utf8BothWays) {
  const std::string keralam = "\xE0\xB4\x95\xE0\xB5\x87\xE0\xB4\xB0\xE0\xB4\xB3\xE0\xB4\x82";
  char tvr[32];
  EXPECT_EQ(TvrConvert(keralam.c_str(), "UTF-8", tvr, "TVRCODE", sizeof tvr), 7);
  EXPECT_EQ(std::string(tvr), kKeralamTvr);
  char utf8[32];
  EXPECT_EQ(TvrConvert(kKeralamTvr, "TVRCODE", utf8, "UTF-8", sizeof utf8), 15);
  EXPECT_EQ(std::string(utf8), keralam);
  // A malformed sequence becomes U+FFFD, which travels as an escape and
  // comes back whole; a character beyond the BMP travels as two escapes.
  const char bad[] = "a\xE0\xB4" "b\xF0\x9F\x98\x80";
  EXPECT_EQ(TvrConvert(bad, "UTF-8", tvr, "TVRCODE", sizeof tvr), 25);
  EXPECT_EQ(std::string(tvr), "\xFF" "0061" "\xFF" "FFFD" "\xFF" "0062" "\xFF" "D83D" "\xFF" "DE00");
  EXPECT_EQ(TvrConvert(bad, "UTF-8", utf8, "UTF-8", sizeof utf8), 9);
  EXPECT_EQ(std::string(utf8), "a\xEF\xBF\xBD" "b\xF0\x9F\x98\x80");
}

TEST(Convert, LongTextRoundTrip) {
  std::u16string text;
  for (int i = 0; i < 20000; ++i) text += kKeralam, text += u' ';
  const std::string tvr = ToTvr(text);
  EXPECT_EQ(tvr.size(), 20000u * 8);
  std::vector<char16_t> back(static_cast<size_t>(tvr::RequiredBufferSize(static_cast<int64_t>(tvr.size()))));
  EXPECT_EQ(TvrConvert(tvr.c_str(), "TVRCODE", back.data(), "UNICODE", static_cast<int32_t>(back.size())),
            static_cast<int32_t>(text.size()));
  EXPECT_EQ(std::u16string(back.data()), text);
}

// A text so long that its work buffers would need more than a 32-bit size
// can say takes the out-of-memory path instead of overflowing the size:
// nothing is converted, the byte output says so, the result is 0, and the
// workspace stays usable.
TEST(Convert, TooLongForTheWorkspaceIsOutOfMemory) {
  const std::string huge(108 * 1000 * 1000, 'a');
  EXPECT_EQ(TvrConvert(huge.c_str(), "MALTRANS", nullptr, "TVRCODE", 0), 0);
  GuardedBuffer<char> out(64);
  EXPECT_EQ(TvrConvert(huge.c_str(), "MALTRANS", out.data(), "TVRCODE", 64), 0);
  EXPECT_EQ(out.Text(), "Out of memory.");
  EXPECT_TRUE(out.Check());
  GuardedBuffer<char> cut(4);
  EXPECT_EQ(TvrConvert(huge.c_str(), "MALTRANS", cut.data(), "TVRCODE", 4), 0);
  EXPECT_EQ(cut.Text(), "Out");
  EXPECT_TRUE(cut.Check());
  EXPECT_EQ(TvrCompare(huge.c_str(), "MALTRANS", "a", "MALTRANS"), 0);
  char ok[8];
  EXPECT_EQ(TvrConvert("ka", "MALTRANS", ok, "TVRCODE", sizeof ok), 2);
}

// Loading afresh: the workspace starts at 1024 zero bytes, the first call
// grows all three buffers to exactly 20 n + 4096, a shorter call keeps them.
TEST(Convert, WorkspaceGrowsOnceAndNeverShrinks) {
  tvr::DetachLibrary();
  ASSERT_TRUE(tvr::AttachLibrary());
  tvr::ConversionWorkspace& ws = tvr::TheWorkspace();
  EXPECT_EQ(ws.capacity, 1024);
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(ws.a[i] | ws.b[i] | ws.c[i], 0);
  char out[16];
  TvrConvert("\x7A", "TVRCODE", out, "TVRCODE", sizeof out);
  EXPECT_EQ(ws.capacity, 4116);
  TvrConvert("", "TVRCODE", out, "TVRCODE", sizeof out);
  EXPECT_EQ(ws.capacity, 4116);
}

TEST(Convert, ConcurrentCallersGetTheirOwnResults) {
  std::u16string big;
  for (int i = 0; i < 3000; ++i) big += kKeralam;
  const std::string expected = ToTvr(big);
  std::vector<std::thread> threads;
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 30; ++i) {
        const std::u16string& in = (t % 2) ? big : std::u16string(kKeralam);
        if (ToTvr(in) != ((t % 2) ? expected : std::string(kKeralamTvr))) ++failures[static_cast<size_t>(t)];
      }
    });
  for (auto& th : threads) th.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

// Every word of the hunspell-ml list: its TvrCode survives UNICODE and
// COLLCODE both ways.
TEST(Convert, WordListRoundTrips) {
  const std::vector<std::string> words = tvr_test::LoadWordList();
  size_t checked = 0;
  for (const std::string& w : words) {
    char16_t u16[512];
    const int32_t m = tvr::platform::Utf8ToUtf16(w.data(), static_cast<int32_t>(w.size()), u16, 511);
    u16[m] = 0;
    char t[2048], t2[2048];
    char16_t back[2048];
    TvrConvert(u16, "UNICODE", t, "TVRCODE", sizeof t);
    TvrConvert(t, "TVRCODE", back, "UNICODE", 2048);
    TvrConvert(back, "UNICODE", t2, "TVRCODE", sizeof t2);
    ASSERT_EQ(Hex(t2), Hex(t)) << "UNICODE round trip of " << w;
    TvrConvert(t, "TVRCODE", back, "COLLCODE", 2048);
    TvrConvert(back, "COLLCODE", t2, "TVRCODE", sizeof t2);
    ASSERT_EQ(Hex(t2), Hex(t)) << "COLLCODE round trip of " << w;
    ++checked;
  }
  std::printf("word list: %zu words round-tripped through UNICODE and COLLCODE\n", checked);
}

}  // namespace

// The ISO 15919 readers fold the codes Malayalam does not write in their
// own steps (whole text and stream alike): the TvrCode is the reader's
// followed by the normaliser's, on text with every letter that folds
// (candrabindu, l̥, l̥̄, ê, ô, ṃ, om), beside plain letters, capitals,
// escapes and control bytes, and on every byte.
TEST(Convert, RomanizationsFoldAsTheNormaliserDoes) {
  tvr::CTvr_KorivaApp& app = tvr::TheApp();
  auto normalised = [&app](const std::string& read) {
    std::vector<char> out(read.size() * 4 + 1);
    app.normaliser.Normalise(read.c_str(), -1, out.data(), static_cast<int32_t>(out.size()));
    return std::string(out.data());
  };
  auto throughStream = [](const void* text, std::size_t units, const char* from) {
    koriva_stream* s = koriva_open(from, "TVRCODE");
    std::string made;
    char room[7];  // small: the pieces and runs cross many rounds
    std::size_t fed = 0;
    const std::size_t unit = std::strcmp(from, "ISO15919") == 0 ? 2 : 1;
    for (;;) {
      std::size_t used = 0, n = 0;
      const std::size_t piece = std::min<std::size_t>(units - fed, 3);
      const int status = koriva_convert(s, static_cast<const char*>(text) + fed * unit, piece, fed + piece == units,
                                        room, sizeof room, &used, &n);
      fed += used;
      made.append(room, n);
      if (status == KORIVA_OK && fed == units) break;
      EXPECT_TRUE(status == KORIVA_OK || status == KORIVA_FULL) << status;
      if (status != KORIVA_OK && status != KORIVA_FULL) break;
    }
    koriva_close(s);
    return made;
  };
  std::string ansi = "\xB0 ka\xAB \xAC gh\xA4m \xB6la \xAE \xB5\xB0 mal\xB0 K\x01\x09 k\xA4\xB0\xABu ";
  for (int b = 1; b < 256; ++b) ansi += static_cast<char>(b), ansi += "a";
  {
    std::vector<char> read(ansi.size() * 8 + 8);
    app.iso15919Ansi.ToTvrCode(ansi.c_str(), -1, read.data(), static_cast<int32_t>(read.size()));
    const std::string expected = normalised(read.data());
    ASSERT_NE(expected, std::string(read.data()));  // something folds
    std::vector<char> out(read.size());
    TvrConvert(ansi.c_str(), "ISO15919_ANSI", out.data(), "TVRCODE", static_cast<int32_t>(out.size()));
    EXPECT_EQ(Hex(out.data()), Hex(expected));
    EXPECT_EQ(Hex(throughStream(ansi.data(), ansi.size(), "ISO15919_ANSI")), Hex(expected));
  }
  {
    const std::u16string iso = u"m\u0310 kal\u0325 l\u0325\u0304 gh\u00EAm \u00F4la \u1E43 \u014Dm\u0310 K\u00CA\u0001 \u1E8Fa";
    std::vector<char> read(iso.size() * 8 + 8);
    app.iso15919.ToTvrCode(iso.c_str(), -1, read.data(), static_cast<int32_t>(read.size()));
    const std::string expected = normalised(read.data());
    ASSERT_NE(expected, std::string(read.data()));
    std::vector<char> out(read.size());
    TvrConvert(iso.c_str(), "ISO15919", out.data(), "TVRCODE", static_cast<int32_t>(out.size()));
    EXPECT_EQ(Hex(out.data()), Hex(expected));
    std::vector<char> utf8(iso.size() * 3 + 1);
    tvr::platform::Utf16ToUtf8(iso.data(), static_cast<int32_t>(iso.size()), utf8.data(),
                               static_cast<int32_t>(utf8.size()));
    TvrConvert(utf8.data(), "ISO15919_UTF_8", out.data(), "TVRCODE", static_cast<int32_t>(out.size()));
    EXPECT_EQ(Hex(out.data()), Hex(expected));
    EXPECT_EQ(Hex(throughStream(iso.data(), iso.size(), "ISO15919")), Hex(expected));
  }
  // A reader's piece is folded in place: every TvrCode the romanizations
  // read, folded, still fits in one.
  int32_t longest = 0;
  auto fold = [&](const char* codes, int32_t n) {
    tvr::Piece<char> piece;
    piece.Append(codes, n);
    app.normaliser.Fold(piece);
    longest = std::max(longest, piece.length);
  };
  for (const tvr::SConversionByte2Word& r : app.iso15919.RomanizationTable().ReverseRecords()) fold(r.bytes, r.bytesLength);
  for (const tvr::SConversionByte2Byte& r : app.iso15919Ansi.RomanizationTable().ReverseRecords()) fold(r.value, r.valueLength);
  EXPECT_GT(longest, 1);
  EXPECT_LE(longest, tvr::kMaxPiece);
}
