// The fast paths of the TvrCode writers (core/code_step_table.h) against
// their general steps: wherever a table takes a step, the general step
// takes that one code and writes the same piece, on every code x every
// code after it x every code after that, then a tail of each kind (an
// escape's digits among them).
#include "core/code_step_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "braille/braille.h"
#include "core/tvrcode.h"
#include "font/ansi.h"
#include "test_util.h"
#include "translit/iso15919.h"
#include "translit/iso15919_ansi.h"
#include "translit/maltrans.h"
#include "unicode/collation.h"
#include "unicode/unicode.h"

namespace tvr {
namespace {

using tvr_test::Hex;

// `step` is the converter's step with its fast paths, `general` without:
// compared on `prefix` (the codes a table decides by) followed by every
// code, then by each tail (an escape's digits among them).
template <class Out, class Converter, class Step>
void CompareAfter(const Converter& c, Step step, Step general, const std::string& prefix, const char* name,
                  int& failures) {
  const bool ended = prefix.back() == 0;
  for (int b = 0; b < (ended ? 1 : 256); ++b)
    for (const char* tail : {"", "\x64", "\x5E", "\x7A", "\xFF", "41;", "0041;"}) {
      char text[16] = {};
      std::memcpy(text, prefix.data(), prefix.size());
      if (!ended) {
        text[prefix.size()] = static_cast<char>(b);
        std::strcpy(text + prefix.size() + 1, tail);
      }
      Piece<Out> fast, slow;
      const int32_t n = (c.*step)(text, fast);
      const int32_t m = (c.*general)(text, slow);
      if ((n != m || fast.length != slow.length || !std::equal(fast.units, fast.units + fast.length, slow.units)) &&
          ++failures <= 10)
        ADD_FAILURE() << name << " " << Hex(text) << ": fast " << n << ", general " << m;
    }
}

template <class Out, class Converter, class Step>
void ExpectTableAgrees(const Converter& c, const CodeStepTable<Out>& table, Step step, Step general, const char* name) {
  int failures = 0;
  long taken = 0;
  for (int b0 = 1; b0 < 256; ++b0)
    for (int b1 = 0; b1 < 256; ++b1) {
      if (!table.Takes(static_cast<unsigned char>(b0), static_cast<unsigned char>(b1))) continue;
      ++taken;
      CompareAfter<Out>(c, step, general, {static_cast<char>(b0), static_cast<char>(b1)}, name, failures);
    }
  EXPECT_EQ(failures, 0) << name;
  // Most pairs of codes go by the table.
  EXPECT_GT(taken, 256 * 256 / 4) << name;
}

// The same for a table decided by three codes: every three it takes
// (`takes(b0, b1, b2)`) x every code after them, then each tail.
template <class Out, class Converter, class Step, class Takes>
void ExpectThreeCodeTableAgrees(const Converter& c, Takes takes, Step step, Step general, const char* name,
                                long least) {
  int failures = 0;
  long taken = 0;
  for (int b0 = 1; b0 < 256; ++b0)
    for (int b1 = 1; b1 < 256; ++b1)
      for (int b2 = 0; b2 < 256; ++b2) {
        const unsigned char u0 = static_cast<unsigned char>(b0), u1 = static_cast<unsigned char>(b1);
        if (!takes(u0, u1, static_cast<unsigned char>(b2))) continue;
        ++taken;
        CompareAfter<Out>(c, step, general, {static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2)},
                          name, failures);
      }
  EXPECT_EQ(failures, 0) << name;
  EXPECT_GT(taken, least) << name;
}

// A table of steps that take two codes.
template <class Out, class Converter, class Step>
void ExpectPairTableAgrees(const Converter& c, const CodePairStepTable<Out>& table, Step step, Step general,
                           const char* name, long least) {
  ExpectThreeCodeTableAgrees<Out>(
      c, [&table](unsigned char b0, unsigned char b1, unsigned char b2) { return table.Takes(b0, b1, b2); }, step,
      general, name, least);
}

// Escapes: every unit's, then each of its digits made lower-case, one cut
// short, each before a letter, a digit's escape and the end of the text.
template <class Converter, class Step>
void ExpectEscapesAgree(const Converter& c, Step step, Step general, const char* name) {
  int failures = 0;
  for (uint32_t u = 0; u <= 0xFFFF; ++u)
    for (const char* tail : {"\x7A\x64", "\xFF" "0031", ""})
      for (int variant = 0; variant < 3; ++variant) {
        char text[16];
        WriteEscape(static_cast<char16_t>(u), text);
        std::strcpy(text + kEscapeLength, tail);
        char& digit = text[1 + u % 4];
        if (variant == 1) digit = static_cast<char>(std::tolower(static_cast<unsigned char>(digit)));
        if (variant == 2) text[4] = 0;
        Piece<char> fast, slow;
        const int32_t n = (c.*step)(text, fast), k = (c.*general)(text, slow);
        if ((n != k || std::string(fast.units, fast.length) != std::string(slow.units, slow.length)) &&
            ++failures <= 10)
          ADD_FAILURE() << name << " escape " << Hex(std::string(text));
      }
  EXPECT_EQ(failures, 0) << name;
}

// The index decides as PrefixDecided over each map's records does.
TEST(CodeStepTable, KeyIndexDecidesAsThePlainScan) {
  const CTvrCode_MalTrans m;
  const CByte2ByteMap* maps[] = {&m.Special(), &m.Vowels(), &m.Consonants(), &m.Symbols()};
  auto key = [](const SConversionByte2Byte& r, int32_t& n) { return n = r.keyLength, r.key; };
  for (bool reverse : {false, true}) {
    KeyIndex<char> index;
    for (const CByte2ByteMap* map : maps) index.Add(*map, reverse);
    index.Sort();
    int differ = 0;
    for (int b0 = 1; b0 < 256; ++b0)
      for (int b1 = 0; b1 < 256; ++b1) {
        const char c0 = static_cast<char>(b0), c1 = static_cast<char>(b1);
        bool scan = true;
        for (const CByte2ByteMap* map : maps)
          scan = scan && PrefixDecided<char>(reverse ? map->ReverseRecords() : map->ForwardRecords(), key, {c0, c1},
                                             [](char) { return true; });
        differ += scan != index.Decided(c0, c1);
      }
    EXPECT_EQ(differ, 0) << (reverse ? "written" : "read");
  }
}

// KeyIndex decides as PrefixDecided over each map's records does, on
// prefixes of one, two and three codes (the third also as DecidedAfter
// gives it for every code at once), with a neutral set that is not every
// code.
TEST(CodeStepTable, KeyIndexOfAnyPrefixDecidesAsThePlainScan) {
  const CTvrCode_MalTrans m;
  const CByte2ByteMap* maps[] = {&m.Special(), &m.Vowels(), &m.Consonants(), &m.Symbols()};
  auto key = [](const SConversionByte2Byte& r, int32_t& n) { return n = r.keyLength, r.key; };
  auto neutral = [](char b) { return (static_cast<unsigned char>(b) & 3) != 0; };
  int undecided = 0;  // so that the comparison sees both answers
  for (bool reverse : {false, true}) {
    KeyIndex<char> index;
    for (const CByte2ByteMap* map : maps) index.Add(reverse ? map->ReverseRecords() : map->ForwardRecords(), key);
    index.Sort();
    int differ = 0;
    auto check = [&](const char* p, int32_t n) {
      bool scan = true;
      for (const CByte2ByteMap* map : maps) {
        const std::vector<SConversionByte2Byte>& records = reverse ? map->ReverseRecords() : map->ForwardRecords();
        scan = scan && (n == 1   ? PrefixDecided<char>(records, key, {p[0]}, neutral)
                        : n == 2 ? PrefixDecided<char>(records, key, {p[0], p[1]}, neutral)
                                 : PrefixDecided<char>(records, key, {p[0], p[1], p[2]}, neutral));
      }
      differ += scan != index.Decided(p, n, neutral);
      undecided += !scan;
    };
    const char thirds[] = {' ', 'a', 'h', 'r', '~', static_cast<char>(0x7A), static_cast<char>(0xFF)};
    for (int b0 = 1; b0 < 256; ++b0) {
      const char one[1] = {static_cast<char>(b0)};
      check(one, 1);
      for (int b1 = 0; b1 < 256; ++b1) {
        const char two[2] = {static_cast<char>(b0), static_cast<char>(b1)};
        check(two, 2);
        bool after[256];  // every third code at once
        index.DecidedAfter(two, 2, neutral, after);
        for (char b2 : thirds) {
          const char three[3] = {two[0], two[1], b2};
          check(three, 3);
          differ += after[static_cast<unsigned char>(b2)] != index.Decided(three, 3, neutral);
        }
      }
    }
    EXPECT_EQ(differ, 0) << (reverse ? "written" : "read");
  }
  EXPECT_GT(undecided, 0);
}

// Small maps where the answer lies with a later map of the group: each
// prefix as the plain scan says, and as written here; and every code after
// a prefix at once (DecidedAfter) as each is asked alone.
TEST(CodeStepTable, KeyIndexAsksEveryMapOfTheGroup) {
  CByte2ByteMap first, second, third;
  first.Add("a", "1");
  first.Add("b", "2");
  second.Add("ab", "3");
  second.Add("bcd", "4");
  third.Add("abcd", "5");
  KeyIndex<char> index;
  index.Add(first);
  index.Add(second);
  index.Add(third);
  index.Sort();
  auto key = [](const SConversionByte2Byte& r, int32_t& n) { return n = r.keyLength, r.key; };
  auto any = [](char) { return true; };
  const struct {
    const char* prefix;
    bool decided;
  } cases[] = {{"a", false}, {"ab", false}, {"abc", false}, {"abx", true}, {"ax", true},
               {"b", false}, {"bc", false}, {"bcd", true}, {"bx", true}, {"c", true}};
  for (const auto& c : cases) {
    const int32_t n = static_cast<int32_t>(std::strlen(c.prefix));
    EXPECT_EQ(index.Decided(c.prefix, n, any), c.decided) << c.prefix;
    bool scan = true;
    for (const CByte2ByteMap* map : {&first, &second, &third}) {
      const char* p = c.prefix;
      scan = scan && (n == 1   ? PrefixDecided<char>(map->ForwardRecords(), key, {p[0]}, any)
                      : n == 2 ? PrefixDecided<char>(map->ForwardRecords(), key, {p[0], p[1]}, any)
                               : PrefixDecided<char>(map->ForwardRecords(), key, {p[0], p[1], p[2]}, any));
    }
    EXPECT_EQ(scan, c.decided) << c.prefix;
    if (n == 3) continue;
    bool after[256];
    index.DecidedAfter(c.prefix, n, any, after);
    for (int u = 0; u < 256; ++u) {
      const char longer[4] = {c.prefix[0], n > 1 ? c.prefix[1] : static_cast<char>(u), static_cast<char>(u)};
      EXPECT_EQ(after[u], index.Decided(longer, n + 1, any)) << c.prefix << " + " << u;
    }
  }
}

// The same for UTF-16 keys, whose first units are found by a binary search
// rather than a table of first bytes: the reading side of the Unicode
// converter's maps, on ASCII and Malayalam units and pairs of them, each
// asked alone and through the group of its first unit.
TEST(CodeStepTable, KeyIndexOfUtf16KeysDecidesAsThePlainScan) {
  const CMal_TvrCode_UNICODE u;
  const CByte2WordMap* maps[] = {&u.special, &u.independentVowels, &u.vowelSigns, &u.consonants, &u.symbols};
  auto key = [](const SConversionByte2Word& r, int32_t& n) { return n = r.textLength, r.text; };
  auto any = [](char16_t) { return true; };
  KeyIndex<char16_t> index;
  for (const CByte2WordMap* map : maps) index.Add(map->ReverseRecords());
  index.Sort();
  std::vector<char16_t> units = {0x200C, 0x200D};
  for (char16_t c = 0x20; c < 0x80; ++c) units.push_back(c);
  for (char16_t c = 0x0D00; c < 0x0D80; ++c) units.push_back(c);
  int differ = 0, undecided = 0;
  for (char16_t u0 : units) {
    const KeyIndex<char16_t>::Group group = index.GroupOf(u0);
    bool alone = true;
    for (const CByte2WordMap* map : maps) alone = alone && PrefixDecided<char16_t>(map->ReverseRecords(), key, {u0}, any);
    differ += (alone != index.Decided({u0})) + (alone != index.Decided(group, &u0, 1, any));
    undecided += !alone;
    for (char16_t u1 : units) {
      bool scan = true;
      for (const CByte2WordMap* map : maps) scan = scan && PrefixDecided<char16_t>(map->ReverseRecords(), key, {u0, u1}, any);
      const char16_t prefix[2] = {u0, u1};
      differ += (scan != index.Decided(u0, u1)) + (scan != index.Decided(group, prefix, 2, any));
      undecided += !scan;
    }
  }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(undecided, 0);
}

TEST(CodeStepTable, MalTrans) {
  const CTvrCode_MalTrans m;
  ExpectTableAgrees(m, m.ReadTable(), &CTvrCode_MalTrans::ReadStep, &CTvrCode_MalTrans::GeneralReadStep,
                    "MALTRANS reader");
  ExpectPairTableAgrees(m, m.ReadPairTable(), &CTvrCode_MalTrans::ReadStep, &CTvrCode_MalTrans::GeneralReadStep,
                        "MALTRANS reader, two codes", 1000);
  ExpectTableAgrees(m, m.WriteTable(), &CTvrCode_MalTrans::WriteStep, &CTvrCode_MalTrans::GeneralWriteStep,
                    "MALTRANS writer");
  // Escapes, written by the fast path as "#hhhh;".
  ExpectEscapesAgree(m, &CTvrCode_MalTrans::WriteStep, &CTvrCode_MalTrans::GeneralWriteStep, "MALTRANS writer");
}

TEST(CodeStepTable, Iso15919Writers) {
  CTvrCode_iso15919 iso;
  iso.Fill();
  ExpectTableAgrees(iso, iso.WriteTable(), &CTvrCode_iso15919::WriteStep, &CTvrCode_iso15919::GeneralWriteStep, "ISO15919");
  CTvrCode_iso15919Ansi isoAnsi;
  isoAnsi.Fill();
  ExpectTableAgrees(isoAnsi, isoAnsi.WriteTable(), &CTvrCode_iso15919Ansi::WriteStep,
                    &CTvrCode_iso15919Ansi::GeneralWriteStep, "ISO15919_ANSI");
  ExpectTableAgrees(isoAnsi, isoAnsi.ReadTable(), &CTvrCode_iso15919Ansi::ReadStep,
                    &CTvrCode_iso15919Ansi::GeneralReadStep, "ISO15919_ANSI reader");
}

// The UTF-16 reader's table (translit/iso15919_fast.h): every unit it
// covers x every unit after it x every unit after that, combining marks and
// a unit past the range among them.
TEST(CodeStepTable, Iso15919Reader) {
  CTvrCode_iso15919 iso;
  iso.Fill();
  using Table = translit::Iso15919ReadTable;
  const Table& table = iso.ReadTable();
  std::vector<char16_t> thirds;
  for (unsigned s = 0; s < Table::kSlots; ++s) thirds.push_back(Table::UnitOf(s));
  for (char16_t u = 0x300; u < 0x370; ++u) thirds.push_back(u);
  thirds.push_back(0x1F00);  // past the range
  int failures = 0;
  long taken = 0;
  for (unsigned s0 = 1; s0 < Table::kSlots; ++s0)
    for (unsigned s1 = 0; s1 < Table::kSlots; ++s1) {
      const char16_t u0 = Table::UnitOf(s0), u1 = Table::UnitOf(s1);
      if (!table.Takes(u0, u1)) continue;
      ++taken;
      for (char16_t u2 : thirds) {
        const char16_t text[] = {u0, u1, u2, u'a', u'h', 0};
        if (u1 == 0 && u2 != 0) break;
        Piece<char> fast, slow;
        const int32_t n = iso.ReadStep(text, fast), m = iso.GeneralReadStep(text, slow);
        if ((n != m || std::string(fast.units, fast.length) != std::string(slow.units, slow.length)) && ++failures <= 10)
          ADD_FAILURE() << std::hex << "U+" << u0 << " U+" << u1 << " U+" << u2 << ": fast " << n << ", general " << m;
        // Steps by runs: the table's steps from here (the general step's,
        // as above) for as long as it takes them.
        Piece<char> run;
        const int32_t k = table.TakeRun(text, run);
        std::string expected;
        int32_t steps = 0;
        while (steps < Table::kRun && (steps == 0 || text[steps] != 0) && table.Takes(text[steps], text[steps + 1])) {
          Piece<char> one;
          iso.GeneralReadStep(text + steps++, one);
          expected += std::string(one.units, one.length);
        }
        if ((k != steps || std::string(run.units, run.length) != expected) && ++failures <= 10)
          ADD_FAILURE() << std::hex << "steps from U+" << u0 << " U+" << u1 << " U+" << u2 << ": " << k;
      }
    }
  EXPECT_EQ(failures, 0);
  // Most pairs of Latin units go by the table, ṭ and the like among them.
  EXPECT_GT(taken, 0x80L * 0x80 / 2);
  EXPECT_TRUE(table.Takes(0x1E6D, u'a'));
}

TEST(CodeStepTable, AnsiWriter) {
  const CTvrCode_ANSI a;
  ExpectTableAgrees(a, a.WriteCodeTable(), &CTvrCode_ANSI::WriteStep, &CTvrCode_ANSI::ConvertUnitFromTvrCode,
                    "ANSI writer");
  // Most consonants with most vowel signs, before most codes.
  ExpectPairTableAgrees(a, a.WritePairTable(), &CTvrCode_ANSI::WriteStep, &CTvrCode_ANSI::ConvertUnitFromTvrCode,
                        "ANSI writer, two codes", 30L * 12 * 128);
  // Two consonants and a vowel (before a code other than the joiner), each
  // ligature and sign with most vowels.
  const ansi::SyllableTable& syllables = a.WriteSyllableTable();
  ExpectThreeCodeTableAgrees<char>(
      a,
      [&syllables](unsigned char b0, unsigned char b1, unsigned char b2) { return syllables.Takes(b0, b1, b2, ' '); },
      &CTvrCode_ANSI::WriteStep, &CTvrCode_ANSI::ConvertUnitFromTvrCode, "ANSI writer, syllables", 100L * 12);
  ExpectEscapesAgree(a, &CTvrCode_ANSI::WriteStep, &CTvrCode_ANSI::ConvertUnitFromTvrCode, "ANSI writer");
}

// The writer's one look-up over its three tables takes the step exactly
// where the first of them that takes it does (two codes, one, three), with
// its piece: every code x every code after it x every code after that,
// before a space, the joiner and the end.
TEST(CodeStepTable, AnsiWriterTablesAtOnce) {
  const CTvrCode_ANSI a;
  const auto& pairs = a.WritePairTable();
  const auto& codes = a.WriteCodeTable();
  const auto& syllables = a.WriteSyllableTable();
  int failures = 0;
  long taken[4] = {};
  for (int b0 = 1; b0 < 256; ++b0)
    for (int b1 = 0; b1 < 256; ++b1)
      for (int b2 = 0; b2 < (b1 == 0 ? 1 : 256); ++b2)
        for (const char b3 : {' ', static_cast<char>(kTvrJoiner), '\0'}) {
          if (b2 == 0 && b3 != 0) continue;
          const char text[] = {static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2), b3, 0};
          Piece<char> expected;
          int32_t n = pairs.Take(text, expected);
          if (n == 0) n = codes.Take(text, expected);
          if (n == 0) n = syllables.Take(text, expected);
          int32_t consumed;
          const StepEntry<char>* e = a.WriteHit(text, consumed);
          const bool same = e == nullptr ? n == 0 && consumed == 0
                                         : consumed == n && std::string(e->units, e->length) ==
                                                                std::string(expected.units, expected.length);
          if (!same && ++failures <= 10) ADD_FAILURE() << Hex(std::string(text, 4)) << ": " << consumed << " vs " << n;
          ++taken[consumed];
        }
  EXPECT_EQ(failures, 0);
  for (long t : taken) EXPECT_GT(t, 0);
}

// The Braille step with and without its fast paths, from two states (the
// first, and one with every flag set), each state after it appended to the
// piece: a fast path must leave the same state.
struct BrailleSteps {
  CTvrCode_Braille braille;
  int32_t Run(const char* at, Piece<char>& piece, bool fast) const {
    const int32_t remaining = static_cast<int32_t>(std::strlen(at)) + 1;
    int32_t n = 0;
    for (bool set : {false, true}) {
      CTvrCode_Braille::WriteState s;
      if (set) s = {CTvrCode_Braille::OptionNemeth, true, false, true, true, true, true};
      n = fast ? braille.ConvertUnitFromTvrCode(at, remaining, piece, s)
               : braille.GeneralUnitFromTvrCode(at, remaining, piece, s);
      piece.Push(static_cast<char>(s.quoteOpen | s.atWordStart << 1 | s.numberSignActive << 2 | s.inNumber << 3 |
                                   s.afterHyphen << 4 | s.afterDigit << 5));
    }
    return n;
  }
  int32_t Fast(const char* at, Piece<char>& piece) const { return Run(at, piece, true); }
  int32_t General(const char* at, Piece<char>& piece) const { return Run(at, piece, false); }
};

// The ANSI reader with and without its fast paths, where no visible virama
// came before or (`AfterVirama`) where one did, the state after appended.
struct AnsiReadSteps {
  CTvrCode_ANSI ansi;
  int32_t Run(const char* at, Piece<char>& piece, bool fast, bool afterVirama) const {
    CTvrCode_ANSI::ReadState s;
    s.afterVirama = afterVirama;
    const int32_t n = fast ? ansi.ReadStep(at, piece, s) : ansi.ConvertUnitToTvrCode(at, piece, s);
    piece.Push(s.afterVirama ? 'v' : '-');
    return n;
  }
  int32_t Fast(const char* at, Piece<char>& piece) const { return Run(at, piece, true, false); }
  int32_t General(const char* at, Piece<char>& piece) const { return Run(at, piece, false, false); }
  int32_t FastAfterVirama(const char* at, Piece<char>& piece) const { return Run(at, piece, true, true); }
  int32_t GeneralAfterVirama(const char* at, Piece<char>& piece) const { return Run(at, piece, false, true); }
};

TEST(CodeStepTable, AnsiReader) {
  const AnsiReadSteps a;
  ExpectTableAgrees(a, a.ansi.ReadCodeTable(), &AnsiReadSteps::Fast, &AnsiReadSteps::General, "ANSI reader");
  ExpectTableAgrees(a, a.ansi.ReadCodeAfterViramaTable(), &AnsiReadSteps::FastAfterVirama,
                    &AnsiReadSteps::GeneralAfterVirama, "ANSI reader after a visible virama");
  ExpectPairTableAgrees(a, a.ansi.ReadPairTable(), &AnsiReadSteps::Fast, &AnsiReadSteps::General,
                        "ANSI reader, two bytes", 30L * 8 * 128);
  ExpectPairTableAgrees(a, a.ansi.ReadPreBaseTable(), &AnsiReadSteps::Fast, &AnsiReadSteps::General,
                        "ANSI reader, pre-base sign and base", 2L * 30 * 128);
}

TEST(CodeStepTable, BrailleWriter) {
  BrailleSteps b;
  b.braille.Fill();
  // The one-code table holds letters only: fewer pairs than the others.
  int failures = 0;
  long taken = 0;
  for (int b0 = 1; b0 < 256; ++b0)
    for (int b1 = 0; b1 < 256; ++b1) {
      if (!b.braille.WriteCodeTable().Takes(static_cast<unsigned char>(b0), static_cast<unsigned char>(b1))) continue;
      ++taken;
      CompareAfter<char>(b, &BrailleSteps::Fast, &BrailleSteps::General, {static_cast<char>(b0), static_cast<char>(b1)},
                         "Braille writer", failures);
    }
  EXPECT_EQ(failures, 0);
  EXPECT_GT(taken, 40L * 128);
  ExpectPairTableAgrees(b, b.braille.WritePairTable(), &BrailleSteps::Fast, &BrailleSteps::General,
                        "Braille writer, two codes", 30L * 12 * 128);
  ExpectEscapesAgree(b, &BrailleSteps::Fast, &BrailleSteps::General, "Braille writer");
}

// The step at a word's last byte (remaining 1): every byte, before every
// byte, in every state (options and flags), the cells and the state after
// as the general step leaves them.
TEST(CodeStepTable, BrailleWriterLastByteOfAWord) {
  CTvrCode_Braille braille;
  braille.Fill();
  int failures = 0, taken = 0;
  for (int b0 = 1; b0 < 256; ++b0) {
    taken += braille.TakesLastByte(static_cast<unsigned char>(b0));
    for (int b1 = 0; b1 < 256; ++b1)
      for (unsigned probe = 0; probe < 512; probe += b1 == 0 || b1 == 0x20 ? 1 : 37) {
        const char text[] = {static_cast<char>(b0), static_cast<char>(b1), '0', '0', '4', '1', ';', 0};
        CTvrCode_Braille::WriteState s[2];
        for (CTvrCode_Braille::WriteState& state : s)
          state = {static_cast<uint16_t>(probe >> 6), (probe & 1) != 0, (probe & 2) != 0, (probe & 4) != 0,
                   (probe & 8) != 0, (probe & 16) != 0, (probe & 32) != 0};
        Piece<char> fast, slow;
        const int32_t n = braille.ConvertUnitFromTvrCode(text, 1, fast, s[0]);
        const int32_t m = braille.GeneralUnitFromTvrCode(text, 1, slow, s[1]);
        const bool same = n == m && std::string(fast.units, fast.length) == std::string(slow.units, slow.length) &&
                          std::memcmp(&s[0], &s[1], sizeof s[0]) == 0;
        if (!same && ++failures <= 10) ADD_FAILURE() << Hex(std::string(text, 2)) << " in state " << probe;
      }
  }
  EXPECT_EQ(failures, 0);
  // The separators and most signs go by it.
  EXPECT_TRUE(braille.TakesLastByte(0x20) && braille.TakesLastByte(0x0A));
  EXPECT_GT(taken, 64);
}

TEST(CodeStepTable, CollationWriter) {
  const CTvrCode_CollCode50 c;
  ExpectTableAgrees(c, c.WriteTable(), &CTvrCode_CollCode::WriteStep, &CTvrCode_CollCode::GeneralWriteStep, "COLLCODE");
}

// The collation reader's page table: every unit of the page before every
// unit of it, the terminator and a few others.
TEST(CodeStepTable, CollationReader) {
  const CTvrCode_CollCode50 c;
  std::vector<char16_t> after = {0, u' ', u'a', 0x0D15, 0xFFFF};
  for (int i = 0; i < 256; ++i) after.push_back(static_cast<char16_t>(CTvrCode_CollCode::kReadPage + i));
  int failures = 0, fast = 0;
  for (int i = 0; i < 256; ++i)
    for (char16_t next : after) {
      const char16_t text[] = {static_cast<char16_t>(CTvrCode_CollCode::kReadPage + i), next, u'b', 0};
      Piece<char> a, b;
      const int32_t n = c.ReadStep(text, a), m = c.GeneralReadStep(text, b);
      if ((n != m || std::string(a.units, a.length) != std::string(b.units, b.length)) && ++failures <= 10)
        ADD_FAILURE() << std::hex << "U+" << text[0] << " U+" << next;
      fast += next == 0 && a.length == 1;
    }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(fast, static_cast<int>(c.collationTable.ReverseRecords().size()));
}

}  // namespace
}  // namespace tvr
