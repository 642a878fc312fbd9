// The Unicode converter's fast paths (unicode/unicode_fast.h) against its
// general steps: wherever a fast path takes a step, the same units
// consumed and the same piece written.  Checked on every first unit of the
// tables x every unit after it x every unit after that (ASCII, the
// Malayalam block, the general punctuation, and units beyond them standing
// for the rest, which the tables treat alike), then a fourth of each kind; and on the word list
// both ways, where the fast paths must take most steps.
#include "unicode/unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/utf8.h"
#include "test_util.h"

namespace tvr {
namespace {

using tvr_test::Hex;

template <class Unit>
std::basic_string<Unit> PieceText(const Piece<Unit>& piece) {
  return std::basic_string<Unit>(piece.units, static_cast<size_t>(piece.length));
}

// Whether the fast path, where it takes the step at `text`, agrees with the
// general step; true where it leaves the step to it.
bool ReadAgrees(const CMal_TvrCode_UNICODE& c, const char16_t* text, int& failures) {
  Piece<char> a, b;
  const int32_t n = c.FastPaths().Read(text, a);
  if (n == 0) return true;
  const int32_t m = c.GeneralReadStep(text, b);
  if (n == m && PieceText(a) == PieceText(b)) return true;
  if (++failures <= 10)
    ADD_FAILURE() << Hex(std::u16string(text)) << ": fast " << n << " " << Hex(PieceText(a)) << ", general " << m
                  << " " << Hex(PieceText(b));
  return false;
}

bool WriteAgrees(const CMal_TvrCode_UNICODE& c, const char* text, int& failures) {
  Piece<char16_t> a, b;
  const int32_t n = c.FastPaths().Write(text, a);
  if (n == 0) return true;
  const int32_t m = c.GeneralWriteStep(text, b);
  if (n == m && PieceText(a) == PieceText(b)) return true;
  if (++failures <= 10)
    ADD_FAILURE() << Hex(std::string(text)) << ": fast " << n << " " << Hex(PieceText(a)) << ", general " << m << " "
                  << Hex(PieceText(b));
  return false;
}

TEST(UnicodeFastTest, ReadingAgreesWithTheGeneralStep) {
  const CMal_TvrCode_UNICODE c;
  std::vector<char16_t> all;  // after the first unit
  for (char16_t u = 0; u < 0x80; ++u) all.push_back(u);
  for (char16_t u = 0x0D00; u < 0x0D80; ++u) all.push_back(u);
  for (char16_t u : {0x00A0, 0x0D80, 0x200B, 0x200C, 0x200D, 0x2018, 0x201C, 0x20A8, 0x25CC, 0xFFFD}) all.push_back(u);
  // The third unit of a first unit outside ASCII and the Malayalam block
  // (which no table holds): one of each kind.
  const std::vector<char16_t> few = {0x0000, 0x0020, 0x0D15, 0x0D02, 0x0D3E, 0x0D46, 0x0D4D, 0x0D57, 0x200D};
  const char16_t fourth[] = {0x0000, 0x0D15, 0x0D3E, 0x0D4D};
  int failures = 0;
  // First units: those the tables index (ASCII, the Malayalam block, the
  // general punctuation) and the units around them, which they do not.
  for (char16_t u0 = 1; u0 < 0x2100; ++u0) {
    const bool known = u0 < 0x80 || (u0 >= 0x0D00 && u0 < 0x0D80) || u0 >= 0x2000;
    if (!known && u0 > 0x0D80 && u0 < 0x1FF0) continue;
    for (char16_t u1 : all)
      for (char16_t u2 : known ? all : few)
        for (char16_t u3 : fourth) {
          const char16_t text[] = {u0, u1, u2, u3, 0};
          ReadAgrees(c, text, failures);
        }
  }
  EXPECT_EQ(failures, 0);
}

// The units read alone whatever follows (the runs the loops take at
// once): the general step at each, before every unit and a few after
// that, takes only it and writes its piece.  The punctuation is among
// them, and the letters and digits (escapes); the control characters
// (which go by runs) are not.
TEST(UnicodeFastTest, UnitsReadAloneAgreeWithTheGeneralStep) {
  const CMal_TvrCode_UNICODE c;
  const char16_t third[] = {0x0000, 0x0020, 0x0D15, 0x0D3E, 0x0D4D, 0x200D};
  int failures = 0, units = 0;
  for (char16_t u0 = 0; u0 < 0x80; ++u0) {
    const char* p = nullptr;
    const int32_t length = c.FastPaths().ReadUnitPiece(u0, p);
    if (length == 0) continue;
    ++units;
    const std::string want(p, static_cast<size_t>(length));
    for (uint32_t u1 = 0; u1 < 0x10000; ++u1)
      for (char16_t u2 : third) {
        const char16_t text[] = {u0, static_cast<char16_t>(u1), u1 == 0 ? char16_t{0} : u2, 0x0D15, 0};
        Piece<char> piece;
        const int32_t n = c.GeneralReadStep(text, piece);
        if (n == 1 && PieceText(piece) == want) continue;
        if (++failures <= 10)
          ADD_FAILURE() << Hex(std::u16string(text)) << ": alone " << Hex(want) << ", general " << n << " "
                        << Hex(PieceText(piece));
      }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GE(units, 80);
  const char* p = nullptr;
  for (char16_t u : {u' ', u'#', u',', u';', u'0', u'A', u'z'}) EXPECT_NE(c.FastPaths().ReadUnitPiece(u, p), 0) << Hex(std::u16string(1, u));
  for (char16_t u : {u'\0', u'\n', u'\t', u'\x1F'}) EXPECT_EQ(c.FastPaths().ReadUnitPiece(u, p), 0) << Hex(std::u16string(1, u));
}

TEST(UnicodeFastTest, WritingAgreesWithTheGeneralStep) {
  const CMal_TvrCode_UNICODE c;
  int failures = 0;
  for (int b0 = 1; b0 < 256; ++b0)
    for (int b1 = 0; b1 < 256; ++b1)
      for (int b2 = 0; b2 < 256; ++b2)
        for (int b3 : {0x00, 0x7A, 0x64, 0x68, 0x5E, 0xFF}) {
          const char text[] = {static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2), static_cast<char>(b3), 0};
          WriteAgrees(c, text, failures);
        }
  EXPECT_EQ(failures, 0);
}

// The word list in UTF-16, the words apart by spaces, and with `lines`
// some by line ends.
std::u16string WordListText(bool lines) {
  std::u16string text;
  for (const std::string& w : tvr_test::LoadWordList()) {
    std::vector<char16_t> units(w.size() + 1);
    const int32_t n = static_cast<int32_t>(w.size());
    text.append(units.data(), static_cast<size_t>(tvr::platform::Utf8ToUtf16(w.data(), n, units.data(), n)));
    text += lines && text.size() % 7 == 0 ? u"\n" : u" ";
  }
  return text;
}

TEST(UnicodeFastTest, WordListStepsAgree) {
  const CMal_TvrCode_UNICODE c;
  const std::u16string text = WordListText(false);
  int failures = 0;
  long steps = 0, fast = 0;
  std::string code;
  for (size_t i = 0; i < text.size(); ++steps) {
    Piece<char> piece, probe;
    fast += c.FastPaths().Read(text.c_str() + i, probe) != 0;
    ReadAgrees(c, text.c_str() + i, failures);
    i += static_cast<size_t>(c.GeneralReadStep(text.c_str() + i, piece));
    code += PieceText(piece);
  }
  EXPECT_GT(fast, steps / 2) << "the fast path took " << fast << " of " << steps << " reading steps";
  steps = fast = 0;
  for (size_t i = 0; i < code.size(); ++steps) {
    Piece<char16_t> piece, probe;
    fast += c.FastPaths().Write(code.c_str() + i, probe) != 0;
    WriteAgrees(c, code.c_str() + i, failures);
    i += static_cast<size_t>(c.GeneralWriteStep(code.c_str() + i, piece));
  }
  EXPECT_GT(fast, steps / 2) << "the fast path took " << fast << " of " << steps << " writing steps";
  EXPECT_EQ(failures, 0);
}

// A long text is read in parts (two, three or four: unicode.cpp), each
// after the first starting at the first space at or after its share of the
// text, where the destination has room for twice the most the steps write:
// the same as one pass (with less room, but enough), whatever surrounds
// the cuts, steps that end there or take the units on both sides; the
// whole text, and all but its last units.  The units around each cut go at
// every place a cut may fall, the text having no other space.
constexpr int32_t kOnePass = 6;
std::vector<size_t> CutPlaces(size_t n) {
  std::vector<size_t> places;
  for (size_t parts = 2; parts <= 4; ++parts)
    for (size_t k = 1; k < parts; ++k) places.push_back(n * k / parts);
  return places;
}
TEST(UnicodeFastTest, ReadingInPartsAgreesWithOnePass) {
  const CMal_TvrCode_UNICODE c;
  const std::vector<char16_t> before = {0x0D15, 0x0D4D, 0x0023, 0x200D, 0x0D3E, 0x0D41, 0x0D09, 0x000A, 0x0041, 0x00A0, 0xD800};
  const std::vector<char16_t> after = {0x0D15, 0x0D4D, 0x0D3E, 0x0D05, 0x200D, 0x000A, 0x0020, 0x0023, 0xDC00};
  const size_t half = 1 << 13;
  std::u16string text;
  for (size_t i = 0; text.size() < 2 * half; ++i) text += i % 3 == 0 ? u"\u0D15\u0D3F" : u"\u0D2E";  // no space
  int failures = 0;
  for (size_t i = 0; i < 4; ++i)
    for (char16_t b1 : before)
      for (char16_t a0 : after)
        for (size_t j = 0; j < 3; ++j) {
          const char16_t b0 = before[i], a1 = after[j];
          std::u16string t = text;
          for (size_t cut : CutPlaces(t.size())) {
            t[cut - 2] = b0;
            t[cut - 1] = b1;
            t[cut] = u' ';
            t[cut + 1] = a0;
            t[cut + 2] = a1;
          }
          const int32_t n = static_cast<int32_t>(t.size());
          const int32_t capacity = 10 * n + 64;
          std::vector<char> whole(static_cast<size_t>(capacity)), once(static_cast<size_t>(capacity));
          for (int32_t length : {-1, n - 3}) {
            const int32_t taken = c.ToTvrCode(t.c_str(), length, whole.data(), capacity);
            const int32_t expected = c.ToTvrCode(t.c_str(), length, once.data(), kOnePass * n);
            if (taken == expected && std::string(whole.data()) == std::string(once.data())) continue;
            if (++failures <= 10) ADD_FAILURE() << "around the cut " << Hex(t.substr(half - 2, 5)) << ": differs";
          }
        }
  EXPECT_EQ(failures, 0);
}

// The same for writing, escapes among the codes before the cut (which take
// it and the codes after it).
TEST(UnicodeFastTest, WritingInPartsAgreesWithOnePass) {
  const CMal_TvrCode_UNICODE c;
  const std::vector<std::string> before = {"\x7A", "\x7A\x66", "\x96\x5E", "\x64", "\x68\x5E", "\x0A", "A",
                                           "\xFF" "00", "\xFF" "0", "\xFF", "\xFF" "0D1"};
  const std::vector<std::string> after = {"\x7A", "\x66", "\x5E", "\x5F", "\x0A", " ", "0041"};
  const size_t half = 1 << 13;
  std::string filler;
  while (filler.size() < 2 * half) filler += "\x7A\x66\x94";  // no space
  int failures = 0;
  for (size_t i = 0; i < 4; ++i)
    for (const std::string& b1 : before)
      for (const std::string& a0 : after)
        for (size_t j = 0; j < 3; ++j) {
          const std::string head = before[i] + b1, tail = " " + a0 + after[j];
          std::string t = filler;
          for (size_t cut : CutPlaces(t.size())) t.replace(cut - head.size(), head.size() + tail.size(), head + tail);
          const int32_t n = static_cast<int32_t>(t.size());
          const int32_t capacity = 10 * n + 64;
          std::vector<char16_t> whole(static_cast<size_t>(capacity)), once(static_cast<size_t>(capacity));
          for (int32_t length : {-1, n - 3}) {
            const int32_t taken = c.FromTvrCode(t.c_str(), length, whole.data(), capacity);
            const int32_t expected = c.FromTvrCode(t.c_str(), length, once.data(), kOnePass * n);
            if (taken == expected && std::u16string(whole.data()) == std::u16string(once.data())) continue;
            if (++failures <= 10) ADD_FAILURE() << "around the cut " << Hex(head + tail) << ": differs";
          }
        }
  EXPECT_EQ(failures, 0);
}

// FromTvrCodeToUtf8 against FromTvrCode then platform::Utf16ToUtf8, at
// each capacity of both; false (and a failure) where they differ.
bool Utf8WritingAgrees(const CMal_TvrCode_UNICODE& c, const std::string& code, int& failures) {
  const int32_t whole = 8 * static_cast<int32_t>(code.size()) + 8;
  std::vector<char16_t> units(static_cast<size_t>(whole));
  std::vector<char> want(static_cast<size_t>(3 * whole)), got(static_cast<size_t>(3 * whole));
  c.FromTvrCode(code.c_str(), -1, units.data(), whole);
  const int32_t size = static_cast<int32_t>(std::u16string(units.data()).size()) + 1;
  const int32_t bytes = tvr::platform::Utf16ToUtf8(units.data(), size - 1, want.data(), 3 * whole) + 1;
  for (int32_t unitCapacity : {whole, size, size - 1, 1})
    for (int32_t capacity : {3 * whole, bytes, bytes - 1, bytes - 2, bytes - 3, bytes / 2, 1}) {
      if (capacity < 1 || unitCapacity < 1) continue;
      c.FromTvrCode(code.c_str(), -1, units.data(), unitCapacity);
      const int32_t n = tvr::platform::Utf16ToUtf8(units.data(), static_cast<int32_t>(std::u16string(units.data()).size()),
                                                   want.data(), capacity);
      std::fill(got.begin(), got.end(), '\x01');
      const int32_t m = c.FromTvrCodeToUtf8(code.c_str(), got.data(), capacity, unitCapacity);
      if (n == m && std::string(got.data()) == std::string(want.data())) continue;
      if (++failures <= 10)
        ADD_FAILURE() << Hex(code) << " at capacities " << capacity << ", " << unitCapacity << ": got "
                      << Hex(std::string(got.data())) << ", want " << Hex(std::string(want.data()));
      return false;
    }
  return true;
}

// The UTF-16 texts the reader measures (TextLength, core/step_loop.h, which
// scans eight units at a time from a 16-byte boundary): every start within
// a line of the cache and every length to past it, of units whose bytes
// are zero alone (0x0100, 0x0001) and others, the units before the start
// zero or not.
TEST(UnicodeFastTest, TextLengthAtEveryStartAndLength) {
  alignas(64) char16_t line[160];
  const char16_t kUnits[] = {0x0100, 0x0001, 0x0D15, 0xFF00, 0x0020};
  int failures = 0;
  for (int32_t start = 0; start < 40; ++start)
    for (int32_t length = 0; length < 100; ++length)
      for (char16_t before : {char16_t{0}, char16_t{0x0D4D}}) {
        for (int32_t i = 0; i < 160; ++i) line[i] = i < start ? before : kUnits[i % 5];
        line[start + length] = 0;
        const int32_t n = tvr::TextLength(static_cast<const char16_t*>(line + start));
        if (n != length && ++failures <= 10) ADD_FAILURE() << "from " << start << ": " << n << " units, not " << length;
      }
  EXPECT_EQ(failures, 0);
}

// A long text is written to UTF-8 in parts too (as the conversions to
// UTF-16 run), where the destination has room: the same as UTF-16 first,
// whatever surrounds the cuts (surrogates waiting across them, the zero
// unit that ends the UTF-16 text), with a zero unit or a high surrogate at
// the end of a part, and where the UTF-16 text just fits or does not.
TEST(UnicodeFastTest, Utf8WritingInPartsAgreesWithUtf16First) {
  const CMal_TvrCode_UNICODE c;
  const std::vector<std::string> around = {"\x7A", "\x7A\x66", "\x96\x5E", "\x68\x5E", "\xFF" "D83D",
                                           "\xFF" "DE00", "\xFF" "0000", "\xFF" "0D1", "\x5E"};
  const size_t half = 1 << 13;
  std::string filler;
  while (filler.size() < 2 * half) filler += "\x7A\x66\x94";  // no space
  std::vector<std::string> texts;
  for (const std::string& b : around)
    for (const std::string& a : around) {
      const std::string middle = b + " " + a;
      texts.push_back(filler);
      for (size_t cut : CutPlaces(filler.size())) texts.back().replace(cut - b.size(), middle.size(), middle);
    }
  for (const std::string& e : around) {
    texts.push_back(filler + " " + filler + e);
    texts.push_back(filler + e + " " + filler);
  }
  int failures = 0;
  for (const std::string& t : texts) {
    const int32_t whole = 8 * static_cast<int32_t>(t.size()) + 8;
    std::vector<char16_t> units(static_cast<size_t>(whole));
    std::vector<char> want(static_cast<size_t>(3 * whole)), got(static_cast<size_t>(3 * whole));
    c.FromTvrCode(t.c_str(), -1, units.data(), whole);
    const int32_t size = static_cast<int32_t>(std::u16string(units.data()).size()) + 1;
    for (int32_t unitCapacity : {whole, size, size - 1}) {
      c.FromTvrCode(t.c_str(), -1, units.data(), unitCapacity);
      const int32_t n = tvr::platform::Utf16ToUtf8(units.data(), static_cast<int32_t>(std::u16string(units.data()).size()),
                                                   want.data(), 3 * whole);
      const int32_t m = c.FromTvrCodeToUtf8(t.c_str(), got.data(), 3 * whole, unitCapacity);
      if ((n != m || std::string(got.data()) != std::string(want.data())) && ++failures <= 10)
        ADD_FAILURE() << "around the cut " << Hex(t.substr(half - 6, 12)) << ", end " << Hex(t.substr(t.size() - 6))
                      << ", " << unitCapacity << " units: " << m << " bytes, want " << n;
    }
  }
  EXPECT_EQ(failures, 0);
}

// Every string of up to four pieces of TvrCode: the codes of each kind
// (controls, ASCII, joiner, separator, vowels, consonants, codes with no
// letter) and escapes, of surrogates among them, which UTF-8 writes by
// their neighbours.
TEST(UnicodeFastTest, Utf8WritingAgreesWithUtf16First) {
  const CMal_TvrCode_UNICODE c;
  std::vector<std::string> pieces = {"\xFF" "D83D", "\xFF" "DE00", "\xFF" "DBFF", "\xFF" "0041", "\xFF" "00A0",
                                     "\xFF" "0000", "\xFF" "0D15", "\xFF"};
  for (int b : {0x01, 0x0A, 0x20, 0x41, 0x5E, 0x5F, 0x64, 0x65, 0x68, 0x76, 0x7A, 0x96, 0x99, 0xA1, 0xA2, 0xFE})
    pieces.push_back(std::string(1, static_cast<char>(b)));
  int failures = 0;
  std::vector<size_t> at(4, 0);
  for (size_t count = 1; count <= 4; ++count) {
    std::fill(at.begin(), at.end(), 0);
    while (true) {
      std::string code;
      for (size_t i = 0; i < count; ++i) code += pieces[at[i]];
      Utf8WritingAgrees(c, code, failures);
      size_t i = 0;
      while (i < count && ++at[i] == pieces.size()) at[i++] = 0;
      if (i == count) break;
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(UnicodeFastTest, Utf8WritingAgreesOnTheWordList) {
  const CMal_TvrCode_UNICODE c;
  const std::u16string text = WordListText(true);
  std::vector<char> code(8 * text.size() + 8);
  c.ToTvrCode(text.c_str(), -1, code.data(), static_cast<int32_t>(code.size()));
  int failures = 0;
  EXPECT_TRUE(Utf8WritingAgrees(c, std::string(code.data()), failures));
}

// The loops (which take the fast path's steps in runs, the text and the
// room checked once a run) against RunSteps over the general steps, at
// every capacity and with the text cut short: a text of pieces of every
// kind, long enough for runs, in an order that changes from piece to piece
// (control runs past the longest a step copies, escapes, surrogates, the
// chillu and half-u spellings, signs with no consonant before them).
std::u16string MixedText(size_t units) {
  const std::u16string pieces[] = {u"കേരളം ", u"ക്ഷേത്രം", u"അവൻ", u"അവന്\u200D ", u"കു്", u"ഉ്", u"\u0D3E",
                                   u"\u0D4D\u0D4D", u"\u200C", u"\u200D", u"\t\r\n", u"A. ", u"\u00A0", u"\U0001F600",
                                   u"\xD800", u"ൺ", u"ഔ", u"൧൨", std::u16string(40, u'\x01'), u"\x1F ",
                                   u"#$%&()*+,-./:;<=>?@[\\]^_{|}~!\"'`", u"## #", u"#0041;", u"''.", u"Ab0 9z"};
  std::u16string text;
  uint32_t state = 12345;
  while (text.size() < units) {
    state = state * 1103515245u + 12345u;
    text += pieces[(state >> 16) % (sizeof pieces / sizeof pieces[0])];
  }
  return text;
}

// `convert(text, length, output, capacity)` against RunSteps over
// `general`: every capacity up to `room` with the whole text and with a
// cut, and every cut with room for all.
template <class In, class Out, class Convert, class General>
void LoopAgrees(const std::basic_string<In>& text, int32_t room, Convert convert, General general, int& failures) {
  const int32_t n = static_cast<int32_t>(text.size());
  std::vector<std::pair<int32_t, int32_t>> cases;  // length, capacity
  for (int32_t capacity = 1; capacity <= room; ++capacity) {
    cases.push_back({-1, capacity});
    cases.push_back({n - 7, capacity});
  }
  for (int32_t cut = 0; cut <= n; ++cut) cases.push_back({cut, room});
  for (const auto& [length, capacity] : cases) {
    tvr_test::GuardedBuffer<Out> got(capacity);
    std::vector<Out> want(static_cast<size_t>(capacity));
    const int32_t a = convert(text.c_str(), length, got.data(), capacity);
    const int32_t b = RunSteps(text.c_str(), length, want.data(), capacity, general);
    if (a == b && got.Check() && got.Text() == std::basic_string<Out>(want.data())) continue;
    if (++failures <= 10) ADD_FAILURE() << Hex(text.substr(0, 8)) << "..., length " << length << ", capacity " << capacity;
  }
}

TEST(UnicodeFastTest, LoopsAgreeWithTheGeneralStepsAtEveryCapacity) {
  const CMal_TvrCode_UNICODE c;
  const std::u16string text = MixedText(900);
  std::vector<char> code(8 * text.size() + 8);
  c.ToTvrCode(text.c_str(), -1, code.data(), static_cast<int32_t>(code.size()));
  const std::string codes(code.data());
  int failures = 0;
  LoopAgrees<char16_t, char>(
      text, static_cast<int32_t>(codes.size()) + 40,
      [&c](const char16_t* in, int32_t length, char* out, int32_t capacity) { return c.ToTvrCode(in, length, out, capacity); },
      [&c](const char16_t* at, Piece<char>& piece) { return c.GeneralReadStep(at, piece); }, failures);
  LoopAgrees<char, char16_t>(
      codes, static_cast<int32_t>(text.size()) + 64,
      [&c](const char* in, int32_t length, char16_t* out, int32_t capacity) { return c.FromTvrCode(in, length, out, capacity); },
      [&c](const char* at, Piece<char16_t>& piece) { return c.GeneralWriteStep(at, piece); }, failures);
  EXPECT_TRUE(Utf8WritingAgrees(c, codes, failures));
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace tvr
