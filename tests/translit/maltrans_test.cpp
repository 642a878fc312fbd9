// MALTRANS transliteration: reading and writing, alternative spellings,
// the marks that keep letters apart, escapes, dropped input, control runs,
// capacity cuts and the tables.
#include "translit/maltrans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/tvrcode.h"
#include "platform/utf8.h"
#include "table_checks.h"
#include "test_util.h"
#include "translit/convert_helpers.h"
#include "unicode/unicode.h"

namespace {

using tvr_test::Bytes;
using tvr_test::Hex;
using tvr_test::RunConversion;

const tvr::CTvrCode_MalTrans& Converter() {
  static const tvr::CTvrCode_MalTrans converter;
  return converter;
}

tvr_test::Converted Read(const std::string& maltrans, int32_t capacity = -1) {
  return RunConversion([](const char* in, int32_t n, char* out, int32_t cap) { return Converter().ToTvrCode(in, n, out, cap); },
                       maltrans, capacity);
}

tvr_test::Converted Write(const std::string& tvrcode, int32_t capacity = -1) {
  return RunConversion([](const char* in, int32_t n, char* out, int32_t cap) { return Converter().FromTvrCode(in, n, out, cap); },
                       tvrcode, capacity);
}

// One case: MALTRANS text and its TvrCode (as hex).  `direction` says which
// side is the input; `back` is what the output converts back to (nullptr:
// the input itself; kNoBack: not checked).
enum Direction { kRead, kWrite };
const char* const kNoBack = "<none>";

struct Case {
  Direction direction;
  std::string maltrans;
  const char* tvrcode;
  const char* back = nullptr;
};

std::string Show(const Case& c) {
  return (c.direction == kRead ? "read '" : "write '") + Hex(c.maltrans) + "' / " + c.tvrcode;
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // Main paths.
      {kRead, "malayALaM", "94 64 99 64 95 65 9A 64 58"},
      {kRead, "kakka k", "7A 64 7A 7A 64 20 7A"},
      {kRead, "Rs 10", "43 20 4B 4A"},
      {kRead, "n^", "8D 5E"},
      {kRead, "RuRU", "6A 6B", "Ru^^RU"},
      {kRead, "ThDhSh", "85 87 9F"},
      {kRead, "~g~j", "7E 83"},
      {kRead, "kai", "7A 72"},
      {kRead, "!\"%()*+,-./", "21 22 25 28 29 2A 2B 2C 2D 2E 2F"},
      {kRead, ":;<=>?[\\]_`{|}", "30 31 32 33 34 35 37 38 39 3B 3C 3D 3E 3F"},
      {kRead, "~#~$~&~^", "23 24 26 3A"},
      {kRead, "MH&^^", "58 59 41 5F"},
      {kRead, "0123456789", "4A 4B 4C 4D 4E 4F 50 51 52 53"},
      {kRead, "q#$Q@WV", "AB AC AD AE AF B0 B1"},
      // Alternative spellings read the same and are written in the output
      // spelling.
      {kRead, "kaakh", "7A 65 7B", "kAK"},
      {kRead, "aa", "65", "A"},
      {kRead, "ee", "67", "I"},
      {kRead, "oo", "69", "U"},
      {kRead, "ou", "76", "au"},
      {kRead, "gh", "7D", "G"},
      {kRead, "ch", "7F", "c"},
      {kRead, "Ch", "80", "C"},
      {kRead, "jh", "82", "J"},
      {kRead, "ph", "91", "P"},
      {kRead, "bh", "93", "B"},
      {kRead, "Y", "95", "y"},
      {kRead, "tx", "97", "rx"},
      {kRead, "Lx", "9B", "zh"},
      {kRead, "w", "9D", "v"},
      {kRead, "sh", "9E", "S"},
      {kRead, "~h", "A1", "h"},
      {kRead, "''", "27", "'"},
      {kRead, "~~", "40", "~"},
      // A consonant whose spelling runs into a following "h" is kept apart
      // from ഹ by "~".
      {kRead, "k~ha", "7A A1 64"},
      {kRead, "s~h", "A0 A1"},
      {kRead, "S~hT~hD~h", "9E A1 84 A1 86 A1"},
      {kWrite, "k~hg~hc~hC~hj~ht~hd~hp~hb~h", "7A A1 7C A1 7F A1 80 A1 81 A1 89 A1 8B A1 90 A1 92 A1"},
      {kWrite, "ThhNhLh", "85 A1 88 A1 9A A1"},
      // Two vowels in a row are kept apart by the separator "^^".
      {kWrite, "ka^^i", "7A 64 66", "7A 64 5F 66"},
      {kWrite, "a^^u", "64 68", "64 5F 68"},
      {kWrite, "o^^o", "74 74", "74 5F 74"},
      {kWrite, "k^^a", "7A 5F 64"},
      // Lossy by the scheme: a joiner before the separator is written
      // "^^^", which reads as the separator and then the joiner; two
      // joiners "^^" read as the separator.
      {kWrite, "l^^^p", "99 5E 5F 90", "99 5F 5E 90"},
      {kWrite, "r^^m", "96 5E 5E 94", "96 5F 94"},
      {kWrite, "^^^^^^", "5F 5F 5F"},
      {kWrite, "^^^k", "5F 5E 7A"},
      {kRead, "l^^^", "99 5F 5E"},
      // Lossy by the scheme: two apostrophes (the right double quotation
      // mark) are written "''", which is also a spelling of one apostrophe.
      {kWrite, "''", "27 27", "27"},
      {kRead, "''''", "27 27", "''"},
      // A tilde before a spelling that it would join is doubled.
      {kWrite, "~~~", "40 40"},
      {kWrite, "~~#", "40 AC"},
      {kWrite, "~~~#~~~$~~~&~~~^~~~g~~~j~~g~~j~~h", "40 23 40 24 40 26 40 3A 40 7E 40 83 40 7C 40 81 40 A1"},
      {kWrite, "~~$~~&~~^~~^^", "40 AD 40 41 40 5E 40 5F"},
      {kWrite, "~~#0041;", "40 FF 30 30 34 31"},
      {kWrite, "~k~G", "40 7A 40 7D"},
      // Escapes: "#", one to four hexadecimal digits, ";".
      {kRead, "#0D4E;", "FF 30 44 34 45"},
      {kRead, "#d4e;", "FF 30 44 34 45", "#0D4E;"},
      {kRead, "#41;k", "FF 30 30 34 31 7A", "#0041;k"},
      {kRead, "# 41;", "FF 30 30 34 31", "#0041;"},
      {kRead, "#-1;", "FF 46 46 46 46", "#FFFF;"},
      {kRead, "#0x1F;", "FF 30 30 31 46", "#001F;"},
      {kRead, "#;", "", kNoBack},
      {kRead, "#0000;", "", kNoBack},
      {kRead, "#zz;", "", kNoBack},
      {kRead, "#12345;", "AC 4B 4C 4D 4E 4F 31"},
      {kRead, "#abc", "AC 64 92 7F"},
      {kRead, "#", "AC"},
      {kWrite, "#0041;#FFFF;", "FF 30 30 34 31 FF 46 46 46 46"},
      {kWrite, "#00AB;", "FF 30 30 61 62", "FF 30 30 41 42"},
      {kWrite, "", "FF 30 30 30 30", kNoBack},
      // An escape always takes five bytes, even one with three digits.
      {kWrite, "#0001;", "FF 30 30 31 7A", "FF 30 30 30 31"},
      // Dropped: letters the scheme does not spell, bytes from 0x80 up, and
      // TvrCode codes MALTRANS cannot write.
      {kRead, "f x", "20", " "},
      {kRead, "fxzFXZR", "", kNoBack},
      {kRead, "k\x80" "a\xFF\xC3\xA9", "7A 64", "ka"},
      {kWrite, "", "36 42 57 6C 6D 6E 6F 73 8E AA BE C8 D7 DD E1 FE", kNoBack},
      {kWrite, "", "44 49 54 56 5A 5D 60 63 77 79 8F 98 9C A2 A9", kNoBack},
      {kWrite, "ka", "36 7A 8E 64", "7A 64"},
      // Control characters pass unchanged.
      {kRead, "a\tba\r\n", "64 09 92 64 0D 0A"},
      {kRead, std::string(40, '\x01'), "01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 "
                                       "01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01"},
  };
  return cases;
}

TEST(MalTransTest, Cases) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(Show(c));
    const std::string tvrcode = Bytes(c.tvrcode);
    const std::string& input = c.direction == kRead ? c.maltrans : tvrcode;
    const std::string& expected = c.direction == kRead ? tvrcode : c.maltrans;
    const tvr_test::Converted out = c.direction == kRead ? Read(input) : Write(input);
    EXPECT_EQ(Hex(expected), Hex(out.text));
    EXPECT_EQ(static_cast<int32_t>(input.size()), out.consumed);
    if (c.back == kNoBack) continue;
    const std::string back = c.back == nullptr ? input : (c.direction == kRead ? std::string(c.back) : Bytes(c.back));
    EXPECT_EQ(Hex(back), Hex(c.direction == kRead ? Write(out.text).text : Read(out.text).text)) << "converted back";
  }
}

// Control runs are copied at most 31 bytes a step: with room for 34 bytes
// only the first 31 of a run of 40 fit, with room for 40 all do.
TEST(MalTransTest, ControlRunsAreCopiedInStepsOf31) {
  const std::string run(40, '\t');
  for (bool reading : {true, false}) {
    SCOPED_TRACE(reading ? "read" : "write");
    const tvr_test::Converted cut = reading ? Read(run, 35) : Write(run, 35);
    EXPECT_EQ(std::string(31, '\t'), cut.text);
    EXPECT_EQ(31, cut.consumed);
    const tvr_test::Converted whole = reading ? Read(run, 41) : Write(run, 41);
    EXPECT_EQ(run, whole.text);
    EXPECT_EQ(40, whole.consumed);
  }
}

TEST(MalTransTest, CapacityCutsWholePieces) {
  const tvr_test::Converted kak = Write(Bytes("7A 64 7A 64"), 4);
  EXPECT_EQ("kak", kak.text);
  EXPECT_EQ(3, kak.consumed);
  // The escape and the marks that keep letters apart belong to their step.
  const tvr_test::Converted escape = Write(Bytes("7A FF 30 30 34 31"), 6);
  EXPECT_EQ("k", escape.text);
  EXPECT_EQ(1, escape.consumed);
  const tvr_test::Converted tilde = Write(Bytes("7A A1 64"), 2);
  EXPECT_EQ("", tilde.text);
  EXPECT_EQ(0, tilde.consumed);

  auto read = [](const char* in, int32_t n, char* out, int32_t cap) { return Converter().ToTvrCode(in, n, out, cap); };
  auto write = [](const char* in, int32_t n, char* out, int32_t cap) { return Converter().FromTvrCode(in, n, out, cap); };
  tvr_test::CheckEveryCapacity(read, "malayALaM #0D4E; k~ha\t\r\nRs 10 ~~#");
  tvr_test::CheckEveryCapacity(write, Bytes("94 64 99 64 95 65 9A 64 58 20 FF 30 44 34 45 7A 64 66 40 AC 09 0A 36 43"));
}

// The reader's runs of table steps against its general steps one at a
// time: texts of letters, marks, escapes ("#0D4E;", a lone "#"), controls
// and bytes it drops, at every capacity and a few lengths (one that ends
// inside a step among them).
TEST(MalTransTest, ReadsAsTheGeneralSteps) {
  static const char* const kPieces[] = {"k", "a", "h", "~", "^", "^^", "A", "L", "R", "n", "m", "#0D4E;", "#",
                                        "#;", " ", "\t", "\n", "1", "\x80", "\xE0", "z", "_", "&", "aa", "th", "~j"};
  uint32_t seed = 7;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  int failures = 0;
  for (int t = 0; t < 40; ++t) {
    std::string in;
    const std::size_t size = t < 10 ? 1 + next() % 20 : 100 + next() % 300;
    while (in.size() < size) in += kPieces[next() % (sizeof kPieces / sizeof kPieces[0])];
    const int32_t n = static_cast<int32_t>(in.size());
    const int32_t whole = 4 * n + 8;
    for (int32_t length : {-1, n / 2, n - 1, n + 5})
      for (int32_t capacity = 0; capacity <= whole; capacity += capacity < 80 || capacity > whole - 80 ? 1 : 7) {
        tvr_test::GuardedBuffer<char> got(capacity), want(capacity);
        const int32_t a = Converter().ToTvrCode(in.c_str(), length, got.data(), capacity);
        const int32_t b = tvr::RunSteps(in.c_str(), length, want.data(), capacity, [](const char* at, tvr::Piece<char>& piece) {
          return Converter().GeneralReadStep(at, piece);
        });
        EXPECT_TRUE(got.Check());
        if ((a != b || got.Text() != want.Text()) && ++failures <= 10)
          ADD_FAILURE() << in << " length " << length << " capacity " << capacity << ": " << a << " " << b;
      }
  }
  EXPECT_EQ(failures, 0);
}

// The read table's runs (translit/byte_step_runs.h) on every code x every
// code after it: a step taken where the table takes it, but at '#' and
// before the terminator, with the table's piece.
TEST(MalTransTest, ReadRunsTakeTheTableSteps) {
  const tvr::CTvrCode_MalTrans& c = Converter();
  long taken = 0;
  for (unsigned b0 = 1; b0 < 256; ++b0)
    for (unsigned b1 = 0; b1 < 256; ++b1) {
      const char text[tvr::kMaxMapString + 1] = {static_cast<char>(b0), static_cast<char>(b1)};
      tvr::Piece<char> piece;
      const bool table = c.ReadTable().Take(text, piece) == 1 && b0 != '#' && b1 != 0;
      char out[2 * tvr::translit::ByteStepRuns<char>::kUnits] = {};
      char* o = out;
      const int32_t k = c.ReadRuns().TakeSteps(text, 1, o);
      ASSERT_EQ(k, table ? 1 : 0) << Hex(std::string(text, 2));
      ASSERT_EQ(c.ReadRuns().Takes(static_cast<unsigned char>(b0), static_cast<unsigned char>(b1)), table);
      if (!table) continue;
      ++taken;
      ASSERT_EQ(std::string(out, static_cast<size_t>(o - out)), std::string(piece.units, static_cast<size_t>(piece.length)))
          << Hex(std::string(text, 2));
    }
  EXPECT_GT(taken, 100L * 100);  // most letters before most codes
}

TEST(MalTransTest, LengthLimitsTheInput) {
  EXPECT_EQ(Bytes("7A 64"), RunConversion([](const char* in, int32_t n, char* out, int32_t cap) {
              return Converter().ToTvrCode(in, n, out, cap);
            }, "kaka", -1, 2).text);
  // A step that starts before the limit may read past it.
  const tvr_test::Converted kh = RunConversion([](const char* in, int32_t n, char* out, int32_t cap) {
    return Converter().ToTvrCode(in, n, out, cap);
  }, "khaa", -1, 1);
  EXPECT_EQ(Bytes("7B"), kh.text);
  EXPECT_EQ(2, kh.consumed);
}

// A "#" looks only a few characters ahead for its ";": a text of many "#"
// converts in linear time (each one an accent mark; the last five with the
// ";" form an escape of value 0, which writes nothing).
TEST(MalTransTest, ManyHashSignsConvertInLinearTime) {
  const int32_t n = 100000;
  const std::string text = std::string(n, '#') + ";";
  const tvr_test::Converted out = Read(text, 2 * n);
  EXPECT_EQ(std::string(n - 5, '\xAC'), out.text);
  EXPECT_EQ(n + 1, out.consumed);
}

// An escape cut short by the end of the text is read from what is there.
TEST(MalTransTest, ShortEscapeAtTheEnd) {
  EXPECT_EQ("k#0004;", Write(Bytes("7A FF 34")).text);
  EXPECT_EQ("", Write(Bytes("FF")).text);
}

TEST(MalTransTest, Tables) {
  const tvr::CTvrCode_MalTrans& c = Converter();
  // Every pair reaches its map; reading is unambiguous, in each table and
  // across them (no spelling of one table is a spelling of another).  A
  // code may have several spellings: the first is written.
  const tvr::CByte2ByteMap* tables[] = {&c.Special(), &c.Vowels(), &c.Consonants(), &c.Symbols()};
  const tvr_test::Tables<tvr::BytePair> pairs[] = {{tvr::maltrans::kSpecial},
                                                   {tvr::maltrans::kVowels},
                                                   {tvr::maltrans::kConsonants},
                                                   {tvr::maltrans::kSymbols, tvr::kDigitsByAscii}};
  tvr::CByte2ByteMap all;
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(tables[t]->ForwardRecords().size(), tvr_test::ForwardPairs(pairs[t])) << "table " << t;
    EXPECT_EQ(tables[t]->ReverseRecords().size(), tvr_test::ReversePairs(pairs[t])) << "table " << t;
    for (const tvr::TableView<tvr::BytePair>& p : pairs[t]) all.AddPairs(p);
  }
  EXPECT_EQ(tvr_test::RepeatedForwardKeys(all), std::vector<std::string>());
  // Every code the Unicode converter reads has a spelling, but the
  // commercial at (0x36), which vanishes.
  EXPECT_EQ(tvr_test::CodesWithoutRow([&all](const char* k) { return all.FindReverse(k); }),
            std::vector<std::string>{"36"});
  // Output spellings: the first listed of equal length.
  struct Reverse {
    const tvr::CByte2ByteMap* table;
    const char* code;
    const char* spelling;
  };
  const Reverse reverse[] = {
      {&c.Vowels(), "76", "au"},      {&c.Vowels(), "65", "A"},       {&c.Consonants(), "95", "y"},
      {&c.Consonants(), "97", "rx"},  {&c.Consonants(), "9B", "zh"},  {&c.Consonants(), "9D", "v"},
      {&c.Consonants(), "A1", "h"},   {&c.Symbols(), "27", "'"},      {&c.Symbols(), "40", "~"},
      {&c.Symbols(), "5F", "^^"},     {&c.Symbols(), "5E", "^"},      {&c.Special(), "43", "Rs"},
  };
  for (const Reverse& r : reverse) {
    char value[64];
    const std::string code = Bytes(r.code);
    EXPECT_EQ(1, r.table->LookupReverse(code.c_str(), value)) << r.code;
    EXPECT_STREQ(r.spelling, value) << r.code;
  }
  // No spelling of an earlier table begins a spelling of a later one, so
  // the four tables read MALTRANS as one longest-match table.
  for (int earlier = 0; earlier < 4; ++earlier)
    for (int later = earlier + 1; later < 4; ++later)
      for (const auto& e : tables[earlier]->ForwardRecords())
        for (const auto& l : tables[later]->ForwardRecords())
          EXPECT_NE(0, std::string(l.key).rfind(e.key, 0)) << e.key << " begins " << l.key;
}

// What a TvrCode text reads back as after being written as MALTRANS: the
// same codes, with the separator that the writer puts between two vowels
// ("ka" and the letter ഇ are written 'ka^^i', not 'kai', which is കൈ).
std::string WithSeparatorsBetweenVowels(const std::string& tvrcode) {
  std::string out;
  for (size_t i = 0; i < tvrcode.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(tvrcode[i]);
    if (b == 0xFF) {
      out += tvrcode.substr(i, 5);
      i += 4;
      continue;
    }
    out.push_back(tvrcode[i]);
    if (tvr::IsVowelCode(b) && i + 1 < tvrcode.size() && tvr::IsVowelCode(static_cast<unsigned char>(tvrcode[i + 1])))
      out.push_back('\x5F');
  }
  return out;
}

// How a run of joiners ("^") and separators ("^^") reads back: its carets
// pair off into separators, and an odd one left over is a joiner.
std::string CaretRunsAsRead(const std::string& t) {
  std::string out;
  for (size_t i = 0; i < t.size();) {
    if (t[i] != '\x5E' && t[i] != '\x5F') {
      out.push_back(t[i++]);
      continue;
    }
    size_t carets = 0;
    for (; i < t.size() && (t[i] == '\x5E' || t[i] == '\x5F'); ++i) carets += t[i] == '\x5E' ? 1 : 2;
    out.append(carets / 2, '\x5F');
    if (carets % 2) out.push_back('\x5E');
  }
  return out;
}

// A joiner before a joiner or the separator, or two apostrophes.
bool HasLossyPair(const std::string& t) {
  return t.find("\x5E\x5E") != std::string::npos || t.find("\x5E\x5F") != std::string::npos ||
         t.find("\x27\x27") != std::string::npos;
}

// Every sequence of three codes that MALTRANS spells (and an escape) is
// written so that it reads back as the same codes: the marks "~" and "^^"
// keep neighbours from running together.  Left out: the pairs the scheme
// cannot keep apart (a joiner before a joiner or the separator, two
// apostrophes; see the cases above), and the accent mark 0xAC, spelled "#",
// which a ";" soon after it turns into an escape.
TEST(MalTransTest, EverySequenceOfThreeCodesReadsBack) {
  const tvr::CTvrCode_MalTrans& c = Converter();
  std::vector<std::string> codes = {Bytes("FF 30 44 34 45")};
  for (const tvr::CByte2ByteMap* t : {&c.Special(), &c.Vowels(), &c.Consonants(), &c.Symbols()})
    for (const auto& r : t->ReverseRecords())
      if (static_cast<unsigned char>(r.key[0]) != 0xAC && std::find(codes.begin(), codes.end(), r.key) == codes.end())
        codes.push_back(r.key);
  int failures = 0;
  for (const std::string& a : codes)
    for (const std::string& b : codes)
      for (const std::string& d : codes) {
        const std::string tvrcode = a + b + d;
        if (HasLossyPair(tvrcode)) continue;
        char maltrans[64], back[64];
        c.FromTvrCode(tvrcode.c_str(), -1, maltrans, sizeof maltrans);
        c.ToTvrCode(maltrans, -1, back, sizeof back);
        if (back != WithSeparatorsBetweenVowels(tvrcode) && ++failures <= 20)
          ADD_FAILURE() << Hex(tvrcode) << " -> '" << maltrans << "' -> " << Hex(back);
      }
}

// Every word of the hunspell-ml list: its TvrCode, read from Unicode,
// written as MALTRANS and read back, is the same TvrCode (with a separator
// between two vowels), except where joiners and separators meet (a chillu
// followed by a zero width non-joiner or a second joiner): their carets run
// together and read back as CaretRunsAsRead says.
TEST(MalTransTest, WordListRoundTrips) {
  const std::vector<std::string> words = tvr_test::LoadWordList();
  const tvr::CMal_TvrCode_UNICODE unicode;
  int failures = 0;
  size_t separated = 0, caretRuns = 0;
  for (const std::string& w : words) {
    char16_t u16[512];
    const int32_t m = tvr::platform::Utf8ToUtf16(w.data(), static_cast<int32_t>(w.size()), u16, 511);
    u16[m] = 0;
    char tvrcode[2048], maltrans[4096], back[2048];
    unicode.ToTvrCode(u16, -1, tvrcode, sizeof tvrcode);
    Converter().FromTvrCode(tvrcode, -1, maltrans, sizeof maltrans);
    Converter().ToTvrCode(maltrans, -1, back, sizeof back);
    std::string expected = WithSeparatorsBetweenVowels(tvrcode);
    if (expected.size() != std::strlen(tvrcode)) ++separated;
    const std::string asRead = CaretRunsAsRead(expected);
    if (asRead != expected) ++caretRuns;
    expected = asRead;
    if (back != expected) {
      ADD_FAILURE() << w << ": " << Hex(tvrcode) << " -> '" << maltrans << "' -> " << Hex(back);
      if (++failures == 20) break;
    }
  }
  std::printf("word list: %zu words round-tripped through MALTRANS, %zu with a separator between vowels, "
              "%zu with joiners and separators that run together\n",
              words.size(), separated, caretRuns);
}

}  // namespace
