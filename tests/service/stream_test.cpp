// Streams: the law (a stream's output, for any cutting of the input and any
// output room, equals TvrConvert's output for the whole text), on corpus
// text and random text for every routed pair; options per stream; errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/stage.h"
#include "koriva.h"
#include "test_util.h"
#include "tvr_koriva.h"

namespace {

struct FormatRef {
  const char* name;
  int unitBytes;
};

// A text as raw units of its format, without terminator.
using Units = std::vector<unsigned char>;
using tvr::kStepReach;

// TvrConvert of a whole text, terminator added here and removed again.
Units ConvertWhole(const Units& text, FormatRef from, FormatRef to) {
  Units in(text);
  in.resize(in.size() + from.unitBytes, 0);
  const int32_t size = TvrConvert(in.data(), from.name, nullptr, to.name, 0);
  EXPECT_GT(size, 0);
  Units out(static_cast<std::size_t>(size) * to.unitBytes);
  const int32_t n = TvrConvert(in.data(), from.name, out.data(), to.name, size);
  out.resize(static_cast<std::size_t>(n) * to.unitBytes);
  return out;
}

// Runs `text` through `stream` in pieces of 1..maxPiece units with output
// room of 1..maxRoom units, both drawn from `rng`.
Units ConvertInPieces(koriva_stream* stream, const Units& text, FormatRef from, FormatRef to, std::mt19937& rng,
                      std::size_t maxPiece, std::size_t maxRoom) {
  Units out;
  std::vector<unsigned char> room((maxRoom + 1) * to.unitBytes);
  const std::size_t units = text.size() / from.unitBytes;
  std::size_t pos = 0;
  bool done = false;
  while (!done) {
    const std::size_t piece = std::min<std::size_t>(units - pos, 1 + rng() % maxPiece);
    const int last = pos + piece == units;
    std::size_t left = piece;
    for (;;) {
      const std::size_t r = 1 + rng() % maxRoom;
      std::size_t used = 0, made = 0;
      const int status = koriva_convert(stream, text.data() + pos * from.unitBytes, left, last, room.data(), r,
                                        &used, &made);
      EXPECT_GE(status, 0);
      if (status < 0) return out;
      out.insert(out.end(), room.begin(), room.begin() + made * to.unitBytes);
      pos += used;
      left -= used;
      if (status == KORIVA_OK) break;
    }
    EXPECT_EQ(0u, left);
    done = last;
  }
  return out;
}

std::vector<FormatRef> Formats(bool readable) {
  std::size_t count = 0;
  const koriva_format_info* f = koriva_formats(&count);
  std::vector<FormatRef> list;
  for (std::size_t i = 0; i < count; ++i)
    if (readable ? f[i].readable : f[i].writable) list.push_back({f[i].name, f[i].unit_bytes});
  return list;
}

Units FromUtf8(const std::string& s) { return Units(s.begin(), s.end()); }

// Texts to feed a stream reading `from`: corpus lines written in that format
// (keystroke formats get the MALTRANS spelling, ASCII keys too), and random
// units.
std::vector<Units> Samples(FormatRef from, std::mt19937& rng) {
  static const std::vector<std::string> lines = tvr_test::LoadCorpusLines(40);
  std::string joined;
  for (const std::string& l : lines) joined += l + "\n";
  const FormatRef utf8{"UTF-8", 1};
  const bool keystrokes = std::strcmp(from.name, "TVRKBD") == 0 || std::strcmp(from.name, "INSCRIPT") == 0;
  std::vector<Units> samples;
  samples.push_back(ConvertWhole(FromUtf8(joined), utf8, keystrokes ? FormatRef{"MALTRANS", 1} : from));
  Units random;
  for (int i = 0; i < 3000; ++i) {
    if (from.unitBytes == 1) {
      random.push_back(static_cast<unsigned char>(1 + rng() % 255));
    } else {
      // Malayalam, ASCII, joiners, surrogates (paired and lone), Latin-1.
      static const uint16_t kRanges[][2] = {
          {0x0D00, 0x0D7F}, {0x20, 0x7E}, {0x200C, 0x200D}, {0xD800, 0xDFFF}, {0xA0, 0xFF}, {0x01, 0x1F}};
      const auto& range = kRanges[rng() % 6];
      const uint16_t u = static_cast<uint16_t>(range[0] + rng() % (range[1] - range[0] + 1));
      random.push_back(static_cast<unsigned char>(u & 0xFF));
      random.push_back(static_cast<unsigned char>(u >> 8));
    }
  }
  samples.push_back(random);
  return samples;
}

void ResetProperties() {
  TvrSetProperty("TVR_KEY_NEMETH", "FALSE");
  TvrSetProperty("TVR_KEY_SUBSCRIPT", "FALSE");
  TvrSetProperty("TVR_KEY_SUPERSCRIPT", "FALSE");
  TvrSetProperty("TVR_KEY_LANGUAGE", "MALAYALAM");
  TvrSetProperty("TVR_KEY_CHILLU", "SEQUENCE");
  TvrSetProperty("TVR_KEY_DIGITS", "MALAYALAM");
}

// A stream's output for `text` in pieces of up to `maxPiece` units with
// rooms of up to `maxRoom`, then in large ones (the same stream serves both
// in turn), equals TvrConvert's.
void ExpectWholeConversion(const Units& text, FormatRef from, FormatRef to, std::mt19937& rng, std::size_t maxPiece,
                           std::size_t maxRoom) {
  const Units whole = ConvertWhole(text, from, to);
  koriva_stream* stream = koriva_open(from.name, to.name);
  ASSERT_NE(nullptr, stream);
  EXPECT_TRUE(whole == ConvertInPieces(stream, text, from, to, rng, maxPiece, maxRoom));
  EXPECT_TRUE(whole == ConvertInPieces(stream, text, from, to, rng, 70000, 70000));
  koriva_close(stream);
}

TEST(Stream, EqualsWholeConversionForEveryCutting) {
  ResetProperties();
  std::mt19937 rng(20261223);
  for (const FormatRef& from : Formats(true)) {
    for (const Units& text : Samples(from, rng)) {
      for (const FormatRef& to : Formats(false)) {
        SCOPED_TRACE(std::string(from.name) + " -> " + to.name + ", " + std::to_string(text.size()) + " bytes");
        // Tiny pieces and rooms, then large ones.
        ExpectWholeConversion(text, from, to, rng, 7, 5);
      }
    }
  }
}

// The same with options that change the output: what koriva_set gives a
// stream equals what TvrSetProperty gives TvrConvert.
TEST(Stream, EqualsWholeConversionWithOptions) {
  // Each option with the pairs it can change: to BRAILLE, from INSCRIPT,
  // to the Unicode formats, from or to a format with ASCII digits.
  const char* const options[][2] = {{"TVR_KEY_SUBSCRIPT", "TRUE"},  {"TVR_KEY_NEMETH", "TRUE"},
                                    {"TVR_KEY_LANGUAGE", "MARATHI"}, {"TVR_KEY_CHILLU", "ATOMIC"},
                                    {"TVR_KEY_DIGITS", "WESTERN"}};
  auto affected = [](const char* key, const char* from, const char* to) {
    auto is = [](const char* a, const char* b) { return std::strcmp(a, b) == 0; };
    if (is(key, "TVR_KEY_CHILLU")) return is(to, "UNICODE") || is(to, "UTF-8");
    if (is(key, "TVR_KEY_DIGITS"))
      return is(from, "ANSI") || is(from, "MALTRANS") || is(from, "TVRKBD") || is(to, "MALTRANS") || is(to, "ANSI");
    return is(to, "BRAILLE") || is(from, "INSCRIPT");
  };
  std::mt19937 rng(7);
  for (const char* const* o : options) {
    ResetProperties();
    TvrSetProperty(o[0], o[1]);
    for (const FormatRef& from : Formats(true)) {
      for (const Units& text : Samples(from, rng)) {
        for (const FormatRef& to : Formats(false)) {
          if (!affected(o[0], from.name, to.name)) continue;
          SCOPED_TRACE(std::string(o[0]) + ": " + from.name + " -> " + to.name);
          const Units whole = ConvertWhole(text, from, to);
          koriva_stream* stream = koriva_open(from.name, to.name);
          ASSERT_NE(nullptr, stream);
          ASSERT_EQ(0, koriva_set(stream, o[0], o[1]));
          EXPECT_TRUE(whole == ConvertInPieces(stream, text, from, to, rng, 9, 4));
          koriva_close(stream);
        }
      }
    }
  }
  ResetProperties();
}

// Texts whose output a unit is large or small, many windows long: Latin
// text and digits (escapes in TvrCode and in the romanized formats), '#'
// alone and in "#0041;" escapes, with Malayalam words and spaces among them
// in some, read from UTF-8 and UNICODE into every format.  A stage then
// takes little of a full window a round, and ASCII units go by runs.
TEST(Stream, EqualsWholeConversionForTextsOfEscapes) {
  ResetProperties();
  const std::string kinds[] = {
      std::string(30000, '#'),
      [] { std::string t; while (t.size() < 30000) t += "#0041;"; return t; }(),
      [] { std::string t; while (t.size() < 30000) t += "Latin text 0123, #1 "; return t; }(),
      [] { std::string t; while (t.size() < 30000) t += u8"abc#0D15; കേരളം #x;9 "; return t; }(),
  };
  std::mt19937 rng(61);
  const FormatRef utf8{"UTF-8", 1};
  for (const std::string& kind : kinds) {
    for (const FormatRef& from : {utf8, FormatRef{"UNICODE", 2}}) {
      const Units text = ConvertWhole(FromUtf8(kind), utf8, from);
      for (const FormatRef& to : Formats(false)) {
        SCOPED_TRACE(std::string(from.name) + " -> " + to.name + ", " + kind.substr(0, 12));
        ExpectWholeConversion(text, from, to, rng, 3000, 3000);
      }
    }
  }
}

// A window moves its unread units to the front only where they are no
// more than the units taken since the last move, so that a stage that
// takes a little of a full window each round costs what it takes: over
// many rounds the units moved stay below the units taken.
TEST(Stream, WindowMovesNoMoreThanItTook) {
  for (const std::size_t take : {std::size_t(1), std::size_t(37), std::size_t(2200), std::size_t(5000)}) {
    SCOPED_TRACE(take);
    tvr::Window<char> w;
    ASSERT_TRUE(w.Allocate(tvr::Window<char>::Origins::kPerUnit));
    std::size_t taken = 0, moved = 0, written = 0;
    for (int round = 0; round < 2000; ++round) {
      const std::size_t before = w.begin, unread = w.Unread();
      const std::size_t room = w.Room();
      if (w.begin != before) {
        EXPECT_EQ(0u, w.begin);
        moved += unread;
      }
      EXPECT_EQ(w.Capacity() - w.end, room);
      EXPECT_EQ(unread, w.Unread());
      // Progress: room for more, or more than half a window to read.
      EXPECT_TRUE(room > 0 || unread > w.Capacity() / 2);
      // The writer fills the room; the reader takes `take` units (or what
      // there is).
      for (std::size_t i = 0; i < room; ++i) w.Data()[w.end + i] = static_cast<char>('a' + (written + i) % 26);
      w.Commit(room);
      written += room;
      const std::size_t n = std::min(take, w.Unread());
      ASSERT_EQ(static_cast<char>('a' + taken % 26), w.Data()[w.begin]);  // the units kept their order
      w.Consume(n);
      taken += n;
    }
    EXPECT_GT(taken, 0u);
    EXPECT_LE(moved, taken);
  }
}

// Options are the stream's own: TvrSetProperty's store does not reach it,
// and koriva_set gives what TvrSetProperty gives TvrConvert.
TEST(Stream, OptionsArePerStream) {
  ResetProperties();
  const Units digits = FromUtf8("12 34");
  const FormatRef maltrans{"MALTRANS", 1}, braille{"BRAILLE", 1};
  TvrSetProperty("TVR_KEY_NEMETH", "TRUE");
  const Units nemeth = ConvertWhole(digits, maltrans, braille);
  ResetProperties();
  const Units plain = ConvertWhole(digits, maltrans, braille);
  ASSERT_NE(nemeth, plain);
  std::mt19937 rng(1);
  TvrSetProperty("TVR_KEY_NEMETH", "TRUE");
  koriva_stream* s = koriva_open("maltrans", "braille");
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(plain, ConvertInPieces(s, digits, maltrans, braille, rng, 2, 2));
  ResetProperties();
  EXPECT_EQ(0, koriva_set(s, "TVR_KEY_NEMETH", "true"));
  EXPECT_EQ(nemeth, ConvertInPieces(s, digits, maltrans, braille, rng, 2, 2));
  EXPECT_EQ(-1, koriva_set(s, "TVR_KEY_NEMETH", "YES"));
  EXPECT_EQ(-1, koriva_set(s, "TVR_KEY_NEMET", "TRUE"));
  EXPECT_EQ(-1, koriva_set(s, "TVR_KEY_LANGUAGE", "TAMIL"));
  EXPECT_EQ(0, koriva_set(s, "TVR_KEY_LANGUAGE", "marathi"));
  koriva_close(s);
}

TEST(Stream, RefusesBadNamesArgumentsAndZeroUnits) {
  EXPECT_EQ(nullptr, koriva_open("UNICODE", "NOSUCH"));
  EXPECT_EQ(nullptr, koriva_open("BRAILLE", "UNICODE"));  // output only
  EXPECT_EQ(nullptr, koriva_open("UNICODE", "TVRKBD"));   // input only
  EXPECT_EQ(nullptr, koriva_open(nullptr, "UNICODE"));
  koriva_stream* s = koriva_open("maltrans", "MalTrans");
  ASSERT_NE(nullptr, s);
  char out[64];
  std::size_t used = 99, made = 99;
  EXPECT_EQ(KORIVA_EARGUMENT, koriva_convert(nullptr, "a", 1, 1, out, sizeof out, &used, &made));
  EXPECT_EQ(KORIVA_EARGUMENT, koriva_convert(s, nullptr, 1, 1, out, sizeof out, &used, &made));
  EXPECT_EQ(KORIVA_EARGUMENT, koriva_convert(s, "a", 1, 1, nullptr, 1, &used, &made));
  const char withZero[] = {'k', 'a', 0, 'k', 'a'};
  EXPECT_EQ(KORIVA_EZERO, koriva_convert(s, withZero, 5, 1, out, sizeof out, &used, &made));
  EXPECT_EQ(2u, used);
  // The text before the zero is not lost: going on after it gives both.
  std::string text(out, made);
  int status = koriva_convert(s, withZero + 3, 2, 1, out, sizeof out, &used, &made);
  EXPECT_EQ(KORIVA_OK, status);
  text.append(out, made);
  EXPECT_EQ("kaka", text);
  koriva_close(s);
  koriva_close(nullptr);
}

// A zero UTF-16 unit stops the input wherever it falls among its
// neighbours; units with a zero byte do not.
TEST(Stream, ZeroUnitStopsUtf16Input) {
  for (std::size_t at = 0; at <= 13; ++at) {  // 13: no zero
    SCOPED_TRACE(at);
    std::vector<char16_t> text = {0x0100, 0x8000, u'a', 0x0D15, 0xFF00, 0x0001, u' ', 0x0D4D,
                                  0x0100, 0x8000, u'a', 0x00FF, 0x0D15};
    if (at < text.size()) text[at] = 0;
    koriva_stream* s = koriva_open("UNICODE", "UNICODE");
    ASSERT_NE(nullptr, s);
    std::vector<char16_t> out(64);
    std::size_t used = 0, made = 0;
    const int status = koriva_convert(s, text.data(), text.size(), 1, out.data(), out.size(), &used, &made);
    EXPECT_EQ(at < text.size() ? KORIVA_EZERO : KORIVA_OK, status);
    EXPECT_EQ(std::min(at, text.size()), used);
    koriva_close(s);
  }
}

TEST(Stream, FormatsAndOptionsAreListed) {
  std::size_t count = 0;
  const koriva_format_info* f = koriva_formats(&count);
  ASSERT_EQ(12u, count);
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_STREQ(f[i].name, koriva_format_name(f[i].name));
    EXPECT_TRUE(f[i].readable || f[i].writable) << f[i].name;
  }
  EXPECT_STREQ("UTF-8", koriva_format_name("utf8"));
  EXPECT_STREQ("ISO15919_UTF_8", koriva_format_name("iso15919-utf8"));
  EXPECT_STREQ("BRAILLE", koriva_format_name("Braille"));
  EXPECT_EQ(nullptr, koriva_format_name("utf-32"));
  std::size_t options = 0;
  const koriva_option_info* o = koriva_options(&options);
  ASSERT_GE(options, 4u);
  EXPECT_STREQ("TVR_KEY_NEMETH", o[0].key);
  EXPECT_STRNE("", koriva_version());
}

}  // namespace

namespace {

// koriva_compare gives TvrCompare's order, and memcmp of sort keys gives
// the same order (a prefix first), on neighbouring words of the list.
TEST(Stream, CompareAndSortKeysFollowTvrCompare) {
  const std::vector<std::string> words = tvr_test::LoadWordList();
  ASSERT_FALSE(words.empty());
  std::vector<unsigned char> ka(256), kb(256);
  for (std::size_t i = 0; i + 1 < words.size(); i += 7) {
    const char* a = words[i].c_str();
    const char* b = words[i + 1].c_str();
    const int expected = TvrCompare(a, "UTF-8", b, "UTF-8");
    ASSERT_EQ(expected, koriva_compare(a, "UTF-8", b, "utf8")) << a << " " << b;
    const std::size_t na = koriva_sort_key(a, "UTF-8", nullptr, 0);
    const std::size_t nb = koriva_sort_key(b, "UTF-8", nullptr, 0);
    if (na > ka.size()) ka.resize(na);
    if (nb > kb.size()) kb.resize(nb);
    ASSERT_EQ(na, koriva_sort_key(a, "UTF-8", ka.data(), ka.size()));
    ASSERT_EQ(nb, koriva_sort_key(b, "UTF-8", kb.data(), kb.size()));
    int c = std::memcmp(ka.data(), kb.data(), std::min(na, nb));
    if (c == 0) c = na < nb ? -1 : na > nb ? 1 : 0;
    ASSERT_EQ(expected, c < 0 ? -1 : c > 0 ? 1 : 0) << a << " " << b;
  }
  // Across formats, as TvrCompare.
  EXPECT_EQ(TvrCompare("kEraLaM", "MALTRANS", u8"കേരളം", "UTF-8"), koriva_compare("kEraLaM", "MALTRANS", u8"കേരളം", "UTF-8"));
  EXPECT_EQ(0, koriva_compare("kEraLaM", "MALTRANS", u8"കേരളം", "UTF-8"));
  EXPECT_EQ(-2, koriva_compare("k", "TVRKBD", "k", "MALTRANS"));
  EXPECT_EQ(-2, koriva_compare("k", "NOSUCH", "k", "MALTRANS"));
  EXPECT_EQ(0u, koriva_sort_key("k", "BRAILLE", nullptr, 0));
  // A key that does not fit is not written.
  unsigned char small[2] = {0xAA, 0xAA};
  EXPECT_EQ(14u, koriva_sort_key("kEraLaM", "MALTRANS", small, sizeof small));  // seven units
  EXPECT_EQ(0xAA, small[0]);
}

// The first loss's offset survives the windows moving their units: far
// into a text, fed in odd pieces and drained through a small buffer, for
// a reader's loss and a writer's, in each input window kind.
TEST(Stream, FirstLossOffsetFarIntoTheText) {
  struct FarCase {
    const char* from;
    const char* to;
    std::string head;  // repeated, then the lost character
    std::string lost;
    uint32_t firstChar;
  };
  const FarCase cases[] = {
      {"MALTRANS", "UNICODE", "ka ", "x", 'x'},
      {"UTF-8", "ANSI", u8"കേരളം ", u8"€", 0x20AC},
      {"UTF-8", "BRAILLE", u8"കേരളം ", u8"€", 0x20AC},
      {"UTF-8", "ANSI", "Latin text, ", "@", '@'},  // ASCII read by runs, the "@" lost in one
  };
  for (const FarCase& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    std::string input;
    while (input.size() < 100000) input += c.head;
    const uint64_t at = input.size();
    input += c.lost + c.head + c.lost;
    koriva_stream* s = koriva_open(c.from, c.to);
    ASSERT_NE(nullptr, s);
    std::vector<char16_t> out(300);  // 300 units of either size
    std::size_t pos = 0;
    for (bool done = false; !done;) {
      const std::size_t n = std::min<std::size_t>(777, input.size() - pos);
      const bool last = pos + n == input.size();
      std::size_t used = 0, made = 0;
      const int status = koriva_convert(s, input.data() + pos, n, last, out.data(), out.size(), &used, &made);
      ASSERT_TRUE(status == KORIVA_OK || status == KORIVA_FULL);
      pos += used;
      done = last && status == KORIVA_OK;
    }
    uint64_t first = 0;
    uint32_t ch = 0;
    EXPECT_EQ(2u, koriva_lost(s, &first, &ch));
    EXPECT_EQ(at, first);
    EXPECT_EQ(c.firstChar, ch);
    koriva_close(s);
  }
}

// A round of steps may run as two chains (core/stage.h): the first loss is
// the text's first wherever it falls in a round, fed in one piece.
TEST(Stream, FirstLossOffsetAnywhereInARound) {
  struct Case {
    const char* from;
    const char* to;
    std::string head;  // repeated, with the lost character at a place and at the end
    std::string lost;
  };
  const Case cases[] = {
      {"MALTRANS", "UNICODE", "ka ", "x"},
      {"UTF-8", "ANSI", u8"കേരളം ", u8"€"},
      {"UTF-8", "MALTRANS", u8"കേരളം ", "\xC3"},
      {"UTF-8", "ISO15919_ANSI", u8"കേരളം ", u8"€"},
      {"UTF-8", "MALTRANS", "Latin text, ", "@"},  // ASCII read by runs
      {"UTF-8", "ISO15919_ANSI", u8"café കേരളം ", u8"€"},  // decoded by blocks: one, two and three bytes
  };
  for (const Case& c : cases) {
    for (int eighth = 0; eighth < 8; ++eighth) {
      SCOPED_TRACE(std::string(c.from) + " -> " + c.to + ", at " + std::to_string(eighth) + "/8");
      std::string input;
      while (input.size() < 6000) input += c.head;
      const uint64_t at = input.size() * eighth / 8 / c.head.size() * c.head.size();
      input.insert(at, c.lost);
      input += c.lost;
      koriva_stream* s = koriva_open(c.from, c.to);
      ASSERT_NE(nullptr, s);
      std::vector<char16_t> out(40000);
      std::size_t used = 0, made = 0;
      ASSERT_EQ(KORIVA_OK, koriva_convert(s, input.data(), input.size(), 1, out.data(), out.size(), &used, &made));
      uint64_t first = 0;
      uint32_t ch = 0;
      EXPECT_EQ(2u, koriva_lost(s, &first, &ch));
      EXPECT_EQ(at, first);
      koriva_close(s);
    }
  }
}

// With room enough the last stage writes straight into the caller's
// output: never past the room given, whatever the room, and the output is
// the whole conversion's.
TEST(Stream, WritesNothingPastTheRoom) {
  ResetProperties();
  static const std::vector<std::string> lines = tvr_test::LoadCorpusLines(200);
  std::string joined;
  for (const std::string& l : lines) joined += l + "\n";
  const FormatRef utf8{"UTF-8", 1};
  const FormatRef pairs[][2] = {{{"TVRCODE", 1}, {"UTF-8", 1}},
                                {{"UNICODE", 2}, {"UNICODE", 2}},
                                {{"UTF-8", 1}, {"BRAILLE", 1}},
                                {{"MALTRANS", 1}, {"COLLCODE", 2}},
                                {{"COLLCODE", 2}, {"ISO15919_UTF_8", 1}},
                                {{"UNICODE", 2}, {"TVRCODE", 1}},  // the reader writes the output itself
                                {{"UTF-8", 1}, {"MALTRANS", 1}}};
  constexpr std::size_t kGuard = 64;
  for (const auto& pair : pairs) {
    const FormatRef from = pair[0], to = pair[1];
    const Units text = ConvertWhole(FromUtf8(joined), utf8, from);
    const Units whole = ConvertWhole(text, from, to);
    for (std::size_t room : {1024, 1025, 1031, 3000, 65536}) {
      SCOPED_TRACE(std::string(from.name) + " -> " + to.name + ", room " + std::to_string(room));
      koriva_stream* s = koriva_open(from.name, to.name);
      ASSERT_NE(nullptr, s);
      std::vector<unsigned char> buffer((room + kGuard) * to.unitBytes, 0x5A);
      Units out;
      const std::size_t units = text.size() / from.unitBytes;
      for (std::size_t pos = 0;;) {
        std::size_t used = 0, made = 0;
        const int status =
            koriva_convert(s, text.data() + pos * from.unitBytes, units - pos, 1, buffer.data(), room, &used, &made);
        ASSERT_GE(status, 0);
        ASSERT_TRUE(std::all_of(buffer.begin() + room * to.unitBytes, buffer.end(), [](unsigned char b) { return b == 0x5A; }));
        out.insert(out.end(), buffer.begin(), buffer.begin() + made * to.unitBytes);
        pos += used;
        if (status == KORIVA_OK) break;
      }
      EXPECT_TRUE(whole == out);
      koriva_close(s);
    }
  }
}

// UTF-8 out: the two halves of a surrogate pair, each an escape of its own
// in TvrCode, make one four-byte character however the input is cut; a
// half alone is U+FFFD and lost, at its escape's offset.
TEST(Stream, SurrogateHalvesPairInUtf8) {
  struct Case {
    std::string input;  // TVRCODE
    std::string utf8;
    std::size_t lost;
    uint64_t firstAt;
  };
  const Case cases[] = {
      {" \xFF" "D83D\xFF" "DE00 ", " \xF0\x9F\x98\x80 ", 0, 0},
      {"\xFF" "D83D\xFF" "DE00\xFF" "D83D\xFF" "DE01", "\xF0\x9F\x98\x80\xF0\x9F\x98\x81", 0, 0},
      {" \xFF" "D83D \xFF" "DE00", " \xEF\xBF\xBD \xEF\xBF\xBD", 2, 1},
      {"  \xFF" "D83D\xFF" "D83D\xFF" "DE00", "  \xEF\xBF\xBD\xF0\x9F\x98\x80", 1, 2},
      {"   \xFF" "DBFF", "   \xEF\xBF\xBD", 1, 3},  // the text ends after the high half
  };
  const FormatRef tvrcode{"TVRCODE", 1};
  for (const char* to : {"UTF-8", "ISO15919_UTF_8"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(to) + ": " + c.utf8);
      const FormatRef out{to, 1};
      const Units text = FromUtf8(c.input);
      EXPECT_TRUE(FromUtf8(c.utf8) == ConvertWhole(text, tvrcode, out));
      for (std::size_t piece : {1, 3, 100}) {
        koriva_stream* s = koriva_open("TVRCODE", to);
        ASSERT_NE(nullptr, s);
        std::mt19937 rng(static_cast<uint32_t>(piece));
        EXPECT_TRUE(FromUtf8(c.utf8) == ConvertInPieces(s, text, tvrcode, out, rng, piece, piece));
        uint64_t at = 99;
        EXPECT_EQ(c.lost, koriva_lost(s, &at, nullptr));
        if (c.lost > 0) {
          EXPECT_EQ(c.firstAt, at);
        }
        koriva_close(s);
      }
    }
  }
}

struct LossCase {
  const char* from;
  const char* to;
  std::string input;
  std::size_t lost;
  uint64_t firstAt;
  uint32_t firstChar;
};

// Losses are counted with the first one's input offset and character;
// what the output keeps is not counted.
// Between the Unicode formats whole words go past the stages, and the
// rest through them: words begun in one call and ended in another, words
// longer than the stream waits for, units the round trip hands to the
// stages (ill-formed UTF-8, U+FFFD, surrogates, which UTF-8 loses), and
// rooms from too small for a word to large.  The output equals
// TvrConvert's and the losses those of a stream whose every word goes
// through the stages (a room of three units).
TEST(Stream, WordsBetweenTheUnicodeFormats) {
  ResetProperties();
  std::mt19937 rng(20261224);
  const std::vector<std::string> lines = tvr_test::LoadCorpusLines(60);
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += lines[i] + (i % 3 == 0 ? " " : "\n");
    if (i == 20) text += u8"കൌ ൻമ 'x' കു‍ ";
    if (i == 30) {
      for (int k = 0; k < 2000; ++k) text += u8"കാ";  // a word of 4000 units, then one of 6000
      text += " ";
      for (int k = 0; k < 3000; ++k) text += u8"മൌ";
      text += " ";
    }
    if (i == 40) text += "\xC3( \xED\xA0\x80 \xEF\xBF\xBD ";  // ill-formed, a surrogate's bytes, U+FFFD
  }
  const FormatRef utf8{"UTF-8", 1}, utf16{"UNICODE", 2};
  const Units asUtf8 = FromUtf8(text);
  Units asUtf16 = ConvertWhole(asUtf8, utf8, utf16);
  // A lone surrogate and a pair in the UTF-16 text.
  const unsigned char lone[] = {0x00, 0xD8, 0x20, 0x00, 0x3D, 0xD8, 0x00, 0xDE, 0x20, 0x00};
  asUtf16.insert(asUtf16.begin() + static_cast<std::ptrdiff_t>(asUtf16.size() / 2 & ~std::size_t{1}), lone,
                 lone + sizeof lone);
  for (FormatRef from : {utf8, utf16})
    for (FormatRef to : {utf8, utf16}) {
      SCOPED_TRACE(std::string(from.name) + " -> " + to.name);
      const Units& in = from.unitBytes == 1 ? asUtf8 : asUtf16;
      const Units whole = ConvertWhole(in, from, to);
      koriva_stream* stages = koriva_open(from.name, to.name);
      EXPECT_TRUE(whole == ConvertInPieces(stages, in, from, to, rng, 70000, 3));
      const std::size_t lost = koriva_lost(stages, nullptr, nullptr);
      koriva_close(stages);
      for (std::size_t maxPiece : {std::size_t{9}, std::size_t{700}, std::size_t{70000}})
        for (std::size_t maxRoom : {std::size_t{40}, std::size_t{5000}, std::size_t{70000}}) {
          koriva_stream* s = koriva_open(from.name, to.name);
          EXPECT_TRUE(whole == ConvertInPieces(s, in, from, to, rng, maxPiece, maxRoom))
              << "pieces " << maxPiece << ", room " << maxRoom;
          EXPECT_EQ(lost, koriva_lost(s, nullptr, nullptr));
          koriva_close(s);
        }
    }
}

// A stream between the Unicode formats holds back no more than its two
// stages may, 40 units each, whether a word waits for its space or goes
// through the stages.
TEST(Stream, WordsWaitNoLongerThanTheStepsLookAhead) {
  std::u16string text;
  for (int i = 0; i < 300; ++i) text += i % 50 == 7 ? std::u16string(100, u'\u0D15') + u" " : u"\u0D15\u0D47\u0D30\u0D33\u0D02 ";
  koriva_stream* s = koriva_open("UNICODE", "UNICODE");
  std::vector<char16_t> room(4096);
  std::size_t taken = 0, made = 0;
  for (std::size_t piece = 1; taken < text.size(); piece = piece % 97 + 13) {
    const std::size_t n = std::min(piece, text.size() - taken);
    std::size_t used = 0, out = 0;
    ASSERT_EQ(KORIVA_OK, koriva_convert(s, text.data() + taken, n, 0, room.data(), room.size(), &used, &out));
    taken += used;
    made += out;
    EXPECT_EQ(std::u16string(room.data(), out), text.substr(made - out, out));
    ASSERT_LE(taken - made, 2 * kStepReach) << "after " << taken << " units";
  }
  koriva_close(s);
}

TEST(Stream, LossesAreCountedWhereTheyHappen) {
  std::vector<LossCase> cases = {
      {"UTF-8", "UNICODE", u8"കേരളം abc", 0, 0, 0},                 // Unicode keeps everything
      {"UTF-8", "MALTRANS", u8"കേരളം abc", 0, 0, 0},                // Latin letters travel as escapes
      // Offsets count input units: bytes of UTF-8.
      {"UTF-8", "ANSI", u8"ക €x", 1, 4, 0x20AC},                    // no byte for the euro sign: "?"
      {"UTF-8", "ISO15919_ANSI", u8"ക€€", 2, 3, 0x20AC},
      {"UTF-8", "BRAILLE", u8"ക x€", 1, 5, 0x20AC},                 // Latin is written, "€" has no cells
      {"UTF-8", "UNICODE", "a\xC3(b\xE0\x80", 3, 1, 0xFFFD},        // ill-formed UTF-8: C3, E0, 80
      {"MALTRANS", "UNICODE", "kaxa", 1, 2, 'x'},                    // a letter MALTRANS does not spell
      {"MALTRANS", "UNICODE", "k~ha", 0, 0, 0},                      // "~" reads as nothing by design
      {"UTF-8", "ANSI", u8"ക്‍", 0, 0, 0},                          // the joiner is no character of its own
  };
  // The first loss is the one earliest in the text, whichever stage meets
  // it: here the writer's "?" for the euro sign, before the decoder's
  // U+FFFD further on (which the writer loses too).
  std::string early = u8"€";
  while (early.size() < 5000) early += u8"കേരളം ";
  cases.push_back({"UTF-8", "ANSI", early + "\xC3", 3, 0, 0x20AC});
  for (const LossCase& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to + ": " + c.input);
    koriva_stream* s = koriva_open(c.from, c.to);
    ASSERT_NE(nullptr, s);
    std::vector<unsigned char> out(32768);
    std::size_t used = 0, made = 0;
    ASSERT_EQ(KORIVA_OK, koriva_convert(s, c.input.data(), c.input.size(), 1, out.data(), 16384, &used, &made));
    uint64_t at = 99;
    uint32_t ch = 99;
    EXPECT_EQ(c.lost, koriva_lost(s, &at, &ch));
    if (c.lost > 0) {
      EXPECT_EQ(c.firstAt, at);
      EXPECT_EQ(c.firstChar, ch);
    }
    koriva_reset(s);
    EXPECT_EQ(0u, koriva_lost(s, nullptr, nullptr));
    koriva_close(s);
  }
}

}  // namespace

#if defined(__linux__)
#include <malloc.h>

namespace {

// Resident memory of this process, in bytes.
std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * 4096;
}

// A gigabyte of text through one stream (an eighth of it in unoptimised
// builds, which the sanitizers use): the stream's memory stays bounded.
TEST(Stream, MemoryStaysBoundedWhateverTheSize) {
#if defined(NDEBUG)
  const uint64_t total = uint64_t(1) << 30;
#else
  const uint64_t total = uint64_t(1) << 27;
#endif
  std::string piece;
  for (const std::string& line : tvr_test::LoadCorpusLines(200)) piece += line + "\n";
  ASSERT_GT(piece.size(), 1000u);
  koriva_stream* s = koriva_open("UTF-8", "UNICODE");
  ASSERT_NE(nullptr, s);
  std::vector<char16_t> out(1 << 16);
  const std::size_t before = ResidentBytes();
  std::size_t peak = before;
  uint64_t fed = 0, made = 0;
  for (uint64_t round = 0; fed < total; ++round) {
    const int last = fed + piece.size() >= total;
    std::size_t pos = 0;
    for (;;) {
      std::size_t used = 0, n = 0;
      const int status = koriva_convert(s, piece.data() + pos, piece.size() - pos, last, out.data(), out.size(), &used, &n);
      ASSERT_GE(status, 0);
      pos += used;
      made += n;
      if (status == KORIVA_OK) break;
    }
    fed += piece.size();
    if (round % 256 == 0) peak = std::max(peak, ResidentBytes());
  }
  peak = std::max(peak, ResidentBytes());
  koriva_close(s);
  EXPECT_GT(made, fed / 3);
  EXPECT_LT(peak - before, std::size_t(8) << 20) << "resident before " << before << ", peak " << peak;
}

// The heap a stream holds, for the route with the most stages (UTF-8
// decoding, lower-casing, reading, normalising, writing, UTF-8 encoding):
// under a mebibyte, however long the text.
TEST(Stream, HoldsLessThanAMebibyte) {
  // The heap in use, mapped blocks included.
  auto inUse = [] {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
  };
  const std::string text(1 << 20, 'a');
  std::vector<char> out(1 << 16);
  const std::size_t before = inUse();
  koriva_stream* s = koriva_open("ISO15919_UTF_8", "ISO15919_UTF_8");
  ASSERT_NE(nullptr, s);
  std::size_t pos = 0;
  for (;;) {
    std::size_t used = 0, made = 0;
    const int status = koriva_convert(s, text.data() + pos, text.size() - pos, 1, out.data(), out.size(), &used, &made);
    pos += used;
    if (status != KORIVA_FULL) break;
  }
  EXPECT_EQ(text.size(), pos);
  EXPECT_LT(inUse() - before, std::size_t(1) << 20);
  koriva_close(s);
}

}  // namespace
#endif
