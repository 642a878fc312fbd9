// CTvrCode_iso15919: TvrCode <-> ISO 15919 romanization in UTF-16.  Cases
// both ways, the colon rules, forms that read as another code, escapes and
// dropped codes, case-insensitive reading, control runs, capacity cuts, and
// the table's size and order.
#include "translit/iso15919.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "table_checks.h"
#include "test_util.h"
#include "translit/unicode_lower.h"

namespace tvr {
namespace {

using tvr_test::Bytes;
using tvr_test::GuardedBuffer;
using tvr_test::Hex;

CTvrCode_iso15919& Iso() {
  static CTvrCode_iso15919 converter;
  converter.Fill();  // only the first call fills
  return converter;
}

std::u16string Write(const std::string& tvr) {
  std::vector<char16_t> out(tvr.size() * 8 + 8);
  Iso().FromTvrCode(tvr.c_str(), -1, out.data(), static_cast<int32_t>(out.size()));
  return out.data();
}

std::string Read(const std::u16string& iso) {
  std::vector<char> out(iso.size() * 12 + 8);
  Iso().ToTvrCode(iso.c_str(), -1, out.data(), static_cast<int32_t>(out.size()));
  return out.data();
}

enum Dir { BothWays, WriteOnly, ReadOnly };

struct Case {
  const char* tvrcode;  // hex bytes
  const char16_t* iso;
  Dir dir;
  const char* note;
};

const Case kCases[] = {
    // Words and syllables.
    {"94 64 99 64 95 65 9A 64 58", u"malay\u0101\u1E37a\u1E41", BothWays, "malayāḷaṁ, precomposed"},
    {"94 64 99 64 95 65 9A 64 58", u"MALAY\u0100\u1E36A\u1E40", ReadOnly, "upper case reads the same"},
    {"94 64 99 64 95 65 9A 64 58", u"malaya\u0304l\u0323am\u0307", ReadOnly, "decomposed reads the same"},
    {"7A 64", u"KA", ReadOnly, "capitals are lower-cased"},
    {"7B 64", u"Kha", ReadOnly, "mixed case aspirate"},
    {"7A 7A 64", u"kka", BothWays, "conjunct"},
    {"8D 68 5E", u"n\u016D", BothWays, "half-u ŭ"},
    {"8D 68 5E", u"nu\u0306", ReadOnly, "half-u with combining breve"},
    {"8D 5E", u"n-", BothWays, "chillu: joiner as hyphen"},
    {"7A 5F 64", u"k\u2013a", BothWays, "separator as en dash"},
    // The colon between letters that would read as one.
    {"7A A1 64", u"k:ha", BothWays, "k + h is not kh"},
    {"7B 64", u"kha", BothWays, "kh"},
    {"84 A1 64", u"\u1E6D:ha", BothWays, "ṭ + h"},
    {"85 64", u"\u1E6Dha", BothWays, "ṭh"},
    {"85 64", u"t\u0323ha", ReadOnly, "ṭh decomposed"},
    {"80 A1", u"chh", BothWays, "ch is not in the aspirate set"},
    {"A0 A1", u"sh", BothWays, "s + h needs no colon here"},
    {"86 AA A1", u"\u1E5B:h", BothWays, "the rule looks at the first byte of a two-byte code"},
    {"87 AA", u"\u1E5Bh", BothWays, "ṛh"},
    {"7A 64 66", u"ka:i", BothWays, "a + i is not ai"},
    {"7A 72", u"kai", BothWays, "ai"},
    {"64 68", u"a:u", BothWays, "a + u is not au"},
    {"64 76", u"aau", BothWays, "a + au needs no colon"},
    {"64 68 5E", u"a:u-", BothWays, "a + ŭ: the colon rule takes the u alone"},
    {"30 66", u":i", WriteOnly, "a colon code before i reads as the separated i"},
    {"30 20 30", u": :", BothWays, "colon on its own"},
    // Vowels and signs.
    {"65 67 69 6A 6B", u"\u0101\u012B\u016Br\u0325r\u0304\u0325", BothWays, "long vowels, r̥, r̥̄"},
    {"6C 6D 73", u"l\u0325l\u0304\u0325\u00F4", BothWays, "l̥, l̥̄, ô"},
    {"70 71 74 75", u"e\u0113o\u014D", BothWays, "e ē o ō"},
    {"57 59 D7", u"m\u0310\u1E25\u1E43", BothWays, "candrabindu, visarga, ṃ"},
    {"42", u"\u014Dm\u0310", BothWays, "om sign"},
    {"41", u":'", BothWays, "avagraha"},
    {"7E 83 88 8E 97 9B 9E 9F DC", u"\u1E45\u00F1\u1E47\u1E49\u1E5F\u1E3B\u015B\u1E63\u1E8F", BothWays,
     "consonants with diacritics"},
    {"7E 83 88 8E 97 9B 9E 9F DC", u"n\u0307n\u0303n\u0323n\u0331r\u0331l\u0331s\u0301s\u0323y\u0307", ReadOnly,
     "the same, decomposed"},
    {"7A AA 7B AA 7C AA 7F AA 81 AA 91 AA", u"qk\u0332h\u0332\u0121\u0109zf", BothWays, "nukta forms"},
    {"AA AB AC AD", u"\u0323\u0332\u030D\u030E", BothWays, "marks on their own"},
    // Forms that read as another code.
    {"6E", u"\u00EA", WriteOnly, "ê second form; reads as 6F"},
    {"6F", u"\u00EA", BothWays, "ê"},
    {"BE", u"\u0113", WriteOnly, "ē second form; reads as 71"},
    {"DD", u"r", WriteOnly, "ra second form; reads as 96"},
    {"8D AA", u"\u1E49", WriteOnly, "n + nukta; ṉ reads as 8E"},
    {"95 AA", u"\u1E8F", WriteOnly, "y + nukta; ẏ reads as DC"},
    {"C8 C9 CA", u"111", WriteOnly, "number signs written as 1"},
    {"4B", u"1", BothWays, "digit one"},
    {"2D", u"-", WriteOnly, "hyphen; reads as the joiner"},
    {"5E", u"-", BothWays, "joiner"},
    {"43", u"Rs", WriteOnly, "rupee sign"},
    {"96 A0", u"Rs", ReadOnly, "lower-cased input never reads as the rupee sign"},
    {"96 A0", u"rs", BothWays, "ra sa"},
    // Dropped codes.
    {"AE AF B0 B1 D8", u"", WriteOnly, "codes with an empty romanization"},
    {"7A 98 64", u"ka", WriteOnly, "an unassigned code is dropped"},
    {"F0 E2 7A", u"k", WriteOnly, "codes without a pair are dropped"},
    // Punctuation and digits.
    {"20 21 22 23 24 25 26 28 29 2A 2B 2C 2E 2F", u" !\"#$%&()*+,./", BothWays, "ASCII punctuation"},
    {"31 32 33 34 35 36 37 38 39 3A 3B 3D 3E 3F 40", u";<=>?@[\\]^_{|}~", BothWays, "the 0x30 block"},
    {"27 27 27 3C 3C 3C", u"\u201D\u2019\u201C\u2018", BothWays, "curly quotes, double ones first"},
    {"4A 4B 4C 4D 4E 4F 50 51 52 53", u"0123456789", BothWays, "digits"},
    // Escapes.
    {"FF 30 44 31 35", u"\u0D15", BothWays, "a Malayalam letter travels as an escape"},
    {"FF 30 30 34 31", u"A", WriteOnly, "output is never lower-cased"},
    {"64", u"A", ReadOnly, "input is: A reads as a"},
    {"FF 30 30 37 38", u"x", BothWays, "a Latin letter the scheme does not spell"},
    {"FF 30 30 37 38", u"X", ReadOnly, "lower-cased before it is escaped"},
    {"FF 30 30 45 39", u"\u00C9", ReadOnly, "É: lower-cased, then escaped as é"},
    {"66 FF 30 33 30 37", u"\u0130", ReadOnly, "İ lowers to i + dot above, two units"},
    {"FF 44 38 30 31 FF 44 43 32 38", u"\U00010400", ReadOnly, "a supplementary capital is lowered, halves escaped"},
    {"FF 44 38 33 44 FF 44 45 30 30", u"\U0001F600", BothWays, "surrogate halves escaped on their own"},
    {"FF 44 38 30 30 64", u"\xD800" u"a", ReadOnly, "lone surrogate"},
    {"FF 30 30 30 30 7A", u"k", WriteOnly, "an escape of 0 writes nothing"},
    {"FF 30 44 34", u"\u00D4", WriteOnly, "a short escape at the end reads what is there"},
    // Control characters.
    {"09 0A 0D 0A", u"\t\n\r\n", BothWays, "tab and line breaks"},
};

TEST(Iso15919, Cases) {
  for (const Case& c : kCases) {
    const std::string tvr = Bytes(c.tvrcode);
    if (c.dir != ReadOnly) {
      EXPECT_EQ(Hex(Write(tvr)), Hex(std::u16string(c.iso))) << c.note;
    }
    if (c.dir != WriteOnly) {
      EXPECT_EQ(Hex(Read(c.iso)), Hex(tvr)) << c.note;
    }
  }
}

// Every code the table writes reads back as itself, or as the code that
// shares its form, or (empty romanization) as nothing.
TEST(Iso15919, EveryCodeReadsBack) {
  const std::map<std::string, std::string> readsAs = {
      {"\x6E", "\x6F"}, {"\xBE", "\x71"}, {"\xDD", "\x96"}, {"\xC8", "\x4B"}, {"\xC9", "\x4B"},
      {"\xCA", "\x4B"}, {"\x2D", "\x5E"}, {"\x8D\xAA", "\x8E"}, {"\x95\xAA", "\xDC"}, {"\x43", "\x96\xA0"},
      {"\xAE", ""}, {"\xAF", ""}, {"\xB0", ""}, {"\xB1", ""}, {"\xD8", ""},
  };
  std::set<std::string> seen;
  for (const SConversionByte2Word& r : Iso().RomanizationTable().ForwardRecords()) {
    const std::string code(r.bytes, static_cast<size_t>(r.bytesLength));
    if (!seen.insert(code).second) continue;
    const auto alias = readsAs.find(code);
    const std::string expected = alias == readsAs.end() ? code : alias->second;
    EXPECT_EQ(Hex(Read(Write(code))), Hex(expected)) << "code " << Hex(code);
  }
  EXPECT_EQ(seen.size(), 137u);  // distinct codes with a pair
}

// Input is lower-cased before it is matched, so a form with a capital in it
// could never be read.  Only the rupee sign's "Rs" has one, on purpose.
TEST(Iso15919, EveryReadFormIsLowerCase) {
  for (const SConversionByte2Word& r : Iso().RomanizationTable().ReverseRecords()) {
    if (r.textLength == 0) continue;
    const std::u16string form(r.text, static_cast<size_t>(r.textLength));
    char16_t lowered[64];
    ASSERT_EQ(LowerCasedLength(form.c_str(), r.textLength), r.textLength);
    LowerCaseUtf16(form.c_str(), r.textLength, lowered);
    if (form == u"Rs") continue;
    EXPECT_EQ(Hex(std::u16string(lowered, static_cast<size_t>(r.textLength))), Hex(form));
  }
}

TEST(Iso15919, TableAndOrder) {
  const CByte2WordMap& table = Iso().RomanizationTable();
  // Every pair reaches the map.  Forms that two codes share read by order;
  // they are listed below, and no other form may be shared.
  const tvr_test::Tables<tvr::WordPair> tables = {iso15919::kHalfU, iso15919::kRomanization, tvr::kDigitWords,
                                                  iso15919::kNumberSigns};
  EXPECT_EQ(table.ForwardRecords().size(), tvr_test::ForwardPairs(tables));
  EXPECT_EQ(table.ReverseRecords().size(), tvr_test::ReversePairs(tables));
  // Every code the Unicode converter reads has a form.
  EXPECT_EQ(tvr_test::CodesWithoutRow([&table](const char* k) { return table.FindForward(k); }),
            std::vector<std::string>());
  // Writing: the precomposed form, the plain letter before the colon form.
  const struct {
    const char* tvr;
    const char16_t* written;
  } kWritten[] = {{"65", u"\u0101"}, {"68 5E", u"\u016D"}, {"A1", u"h"}, {"66", u"i"}, {"85", u"\u1E6Dh"}};
  for (const auto& w : kWritten) {
    char16_t value[64];
    const std::string key = Bytes(w.tvr);
    EXPECT_EQ(table.LookupForward(key.c_str(), value), static_cast<int32_t>(key.size())) << w.tvr;
    EXPECT_EQ(Hex(std::u16string(value)), Hex(std::u16string(w.written))) << w.tvr;
  }
  // Reading a form two codes share: the one added first, or the shorter.
  const struct {
    const char16_t* form;
    const char* tvr;
  } kRead[] = {{u"\u00EA", "6F"},  {u"\u0113", "71"},       {u"r", "96"},      {u"1", "4B"},
               {u"-", "5E"},       {u"\u1E49", "8E"},       {u"n\u0331", "8E"}, {u"\u1E8F", "DC"},
               {u"y\u0307", "DC"}, {u"t\u0323h", "85"},     {u"k\u0332h\u0332", "7B AA"}};
  for (const auto& r : kRead) {
    char value[64];
    const std::u16string form(r.form);
    EXPECT_EQ(table.LookupReverse(form.c_str(), value), static_cast<int32_t>(form.size())) << r.tvr;
    EXPECT_EQ(Hex(std::string(value)), Hex(Bytes(r.tvr))) << r.tvr;
  }
  // Every form that two codes share is one of those: any other would be
  // read by the order of the lines alone.
  std::set<std::string> listed;
  for (const auto& r : kRead) listed.insert(Hex(std::u16string(r.form)));
  for (const std::string& form : tvr_test::RepeatedReverseKeys(table)) EXPECT_EQ(listed.count(form), 1u) << form;
}

TEST(Iso15919, EmptyUntilFilled) {
  CTvrCode_iso15919 unfilled;
  EXPECT_TRUE(unfilled.RomanizationTable().ForwardRecords().empty());
  char16_t out[8];
  EXPECT_EQ(unfilled.FromTvrCode("\x7A\x64", -1, out, 8), 2);
  EXPECT_EQ(std::u16string(out), u"");
  unfilled.Fill();
  unfilled.Fill();
  EXPECT_EQ(unfilled.RomanizationTable().ForwardRecords().size(), Iso().RomanizationTable().ForwardRecords().size());
}

// 40 control characters are copied in two steps, 31 and 9.
TEST(Iso15919, ControlRunOfForty) {
  const std::string tvr(40, '\x0A');
  const std::u16string iso(40, u'\x0A');
  for (int32_t capacity : {32, 40, 41}) {
    GuardedBuffer<char16_t> w(capacity);
    const int32_t consumedW = Iso().FromTvrCode(tvr.c_str(), -1, w.data(), capacity);
    EXPECT_TRUE(w.Check());
    GuardedBuffer<char> r(capacity);
    const int32_t consumedR = Iso().ToTvrCode(iso.c_str(), -1, r.data(), capacity);
    EXPECT_TRUE(r.Check());
    const size_t expected = capacity == 41 ? 40 : 31;
    EXPECT_EQ(w.Text(), iso.substr(0, expected)) << capacity;
    EXPECT_EQ(r.Text(), tvr.substr(0, expected)) << capacity;
    EXPECT_EQ(consumedW, static_cast<int32_t>(expected));
    EXPECT_EQ(consumedR, static_cast<int32_t>(expected));
  }
}

// The writing step's fast escape against the general step: every escape
// WriteEscape writes (the one of U+0000, all zeros, among them), followed
// by the codes that could change a step, and escapes it does not write.
TEST(Iso15919, EscapesWriteAsTheGeneralStep) {
  auto same = [](const std::string& tvr) {
    Piece<char16_t> fast, general;
    const int32_t n = Iso().WriteStep(tvr.c_str(), fast);
    ASSERT_EQ(n, Iso().GeneralWriteStep(tvr.c_str(), general)) << Hex(tvr);
    ASSERT_EQ(std::u16string(fast.units, static_cast<size_t>(fast.length)),
              std::u16string(general.units, static_cast<size_t>(general.length)))
        << Hex(tvr);
  };
  for (uint32_t u = 0; u <= 0xFFFF; ++u) {
    char escape[kEscapeLength];
    WriteEscape(static_cast<char16_t>(u), escape);
    for (const char* after : {"", "\xA1", "\x66", "\xFF"}) same(std::string(escape, kEscapeLength) + after);
  }
  for (const char* odd : {"\xFF" "0d4d", "\xFF" "0x1F", "\xFF" "-123", "\xFF" " 12A", "\xFF" "12", "\xFF", "\xFF" "12G4",
                          "\xFF" "+0D4"})
    same(odd);
  // The fast reading of an escape against ReadEscapeUnit: every code at each
  // of the four places, the others a digit or a zero.
  for (int place = 1; place < kEscapeLength; ++place)
    for (int b = 0; b < 256; ++b)
      for (const char* digits : {"\xFF" "1A2B", "\xFF" "0000"}) {
        char escape[kEscapeLength + 1];
        std::memcpy(escape, digits, sizeof escape);
        escape[place] = static_cast<char>(b);
        const char16_t unit = translit::WrittenEscapeUnit(escape);
        ASSERT_EQ(unit != 0, IsWrittenEscape(escape)) << Hex(escape);
        if (unit != 0) {
          ASSERT_EQ(unit, ReadEscapeUnit(escape)) << Hex(escape);
        }
      }
}

TEST(Iso15919, CapacityCutsWriting) {
  const std::string tvr = Bytes("7A A1 64");  // pieces "k:h" and "a"
  const struct {
    int32_t capacity;
    const char16_t* text;
    int32_t consumed;
  } kCuts[] = {{0, u"", 0}, {1, u"", 0}, {3, u"", 0}, {4, u"k:h", 2}, {5, u"k:ha", 3}};
  for (const auto& c : kCuts) {
    GuardedBuffer<char16_t> out(c.capacity);
    EXPECT_EQ(Iso().FromTvrCode(tvr.c_str(), -1, out.data(), c.capacity), c.consumed) << c.capacity;
    EXPECT_TRUE(out.Check());
    EXPECT_EQ(out.Text(), std::u16string(c.text)) << c.capacity;
  }
}

// The result counts input units even where lower-casing lengthens the text:
// İ becomes two units, i and the combining dot, each a piece of its own.
TEST(Iso15919, CapacityCutsReading) {
  const std::u16string iso = u"\u0130x";
  const struct {
    int32_t capacity;
    const char* tvr;
    int32_t consumed;
  } kCuts[] = {{0, "", 0}, {1, "", 0}, {2, "66", 0}, {6, "66", 0}, {7, "66 FF 30 33 30 37", 1},
               {11, "66 FF 30 33 30 37", 1}, {12, "66 FF 30 33 30 37 FF 30 30 37 38", 2}};
  for (const auto& c : kCuts) {
    GuardedBuffer<char> out(c.capacity);
    EXPECT_EQ(Iso().ToTvrCode(iso.c_str(), -1, out.data(), c.capacity), c.consumed) << c.capacity;
    EXPECT_TRUE(out.Check());
    EXPECT_EQ(Hex(out.Text()), Hex(Bytes(c.tvr))) << c.capacity;
  }
}

// Reading stops at `length`: the working copy ends there, so "kh" cut after
// the k is a plain k.
TEST(Iso15919, LengthLimitsReading) {
  char out[16];
  EXPECT_EQ(Iso().ToTvrCode(u"kha", 1, out, 16), 1);
  EXPECT_EQ(Hex(std::string(out)), "7A");
  EXPECT_EQ(Iso().ToTvrCode(u"kha", 99, out, 16), 3);
  EXPECT_EQ(Hex(std::string(out)), "7B 64");
  EXPECT_EQ(Iso().ToTvrCode(u"", -1, out, 16), 0);
  EXPECT_EQ(std::string(out), "");
}

// The reader lowers its input a stretch at a time: across stretches (cut
// inside words), with capitals, "İ" (two units lowered) and pairs beyond
// the BMP, at every capacity, it reads as its steps read the whole
// lower-cased text, and takes the units whose lower-case forms it took whole.
// With capitals every 100 words every stretch has some; every 400 words,
// stretches that are their own lower-case form (copied as they are) come
// between those that are not.
TEST(Iso15919Test, ReadsLongTextsAsTheirLowerCase) {
  for (const int every : {100, 400})
  for (std::size_t shift = 0; shift < 7; ++shift) {  // the stretches end at each place in a word
    SCOPED_TRACE("capitals every " + std::to_string(every) + " words, shift " + std::to_string(shift));
    std::u16string text(shift, u'a');
    for (int i = 0; text.size() < 5000; ++i)
      text += i == 650 ? u"\U00010400KaRA\n" : i % every == 49 ? u"\u0130\u015Bvara\u1E6C\u0100 " : u"khakh\u0113k";
    const int32_t length = static_cast<int32_t>(text.size());
    std::u16string lowered(static_cast<std::size_t>(LowerCasedLength(text.c_str(), length)), u'\0');
    LowerCaseUtf16(text.c_str(), length, &lowered[0]);
    const int32_t loweredLength = static_cast<int32_t>(lowered.size());
    const int32_t whole = static_cast<int32_t>(Read(text).size()) + 1;
    for (int32_t capacity = 0; capacity <= whole + 1; capacity += capacity < 64 ? 1 : 97) {
      SCOPED_TRACE("capacity " + std::to_string(capacity));
      GuardedBuffer<char> got(capacity), want(capacity);
      const int32_t taken = Iso().ToTvrCode(text.c_str(), -1, got.data(), capacity);
      const int32_t loweredTaken = RunSteps(lowered.c_str(), -1, want.data(), capacity,
                                            [](const char16_t* at, Piece<char>& piece) { return Iso().ReadStep(at, piece); });
      ASSERT_TRUE(got.Check());
      ASSERT_EQ(Hex(got.Text()), Hex(want.Text()));
      if (capacity > 0) {
        EXPECT_EQ(taken, loweredTaken >= loweredLength ? length : SourceUnitsForLowered(text.c_str(), length, loweredTaken));
      }
    }
  }
}

// The reading table takes no step at a unit it does not cover, nor before
// one; where it takes a step, the run of its steps (TakeSteps) writes what
// its steps one at a time write.
TEST(Iso15919Test, ReadTableCoversItsSlotsOnly) {
  using Table = translit::Iso15919ReadTable;
  const Table& table = Iso().ReadTable();
  auto covered = [](char16_t u) { return Table::Slot(u) < Table::kSlots; };
  int failures = 0;
  for (uint32_t u = 0; u <= 0xFFFF; ++u) {
    const char16_t unit = static_cast<char16_t>(u);
    if (covered(unit)) {
      ASSERT_EQ(Table::UnitOf(Table::Slot(unit)), unit);
      continue;
    }
    for (unsigned s = 0; s < Table::kSlots; ++s)
      if ((table.Takes(unit, Table::UnitOf(s)) || table.Takes(Table::UnitOf(s), unit)) && ++failures <= 10)
        ADD_FAILURE() << std::hex << "U+" << u << " next to U+" << Table::UnitOf(s);
  }
  EXPECT_EQ(failures, 0);
  const std::u16string text = u"malay\u0101\u1E37a\u1E41 kh:a";
  for (std::size_t at = 0; at < text.size(); ++at) {
    char runs[8 * Table::kBytes * 4] = {};
    char* out = runs;
    const int32_t k = table.TakeSteps(text.c_str() + at, static_cast<int32_t>(text.size() - at), out);
    Piece<char> one;
    int32_t steps = 0;
    while (at + steps < text.size() && table.Take(text.c_str() + at + steps, one) == 1) ++steps;
    EXPECT_EQ(k, steps) << at;
    EXPECT_EQ(std::string(runs, static_cast<std::size_t>(out - runs)), std::string(one.units, one.length)) << at;
  }
}

// Long texts of the units the table covers and of others (capitals,
// combining marks, İ, controls, units past the table, surrogates): the
// reader as its general step reads their lower-case form.
TEST(Iso15919Test, ReadsMixedTextsAsTheGeneralStep) {
  std::vector<char16_t> alphabet;
  for (char16_t u = 0x20; u < 0x7F; ++u) alphabet.push_back(u);
  for (char16_t u : {0x0101, 0x0100, 0x012B, 0x016B, 0x0113, 0x014D, 0x015B, 0x015A, 0x1E6D, 0x1E6C, 0x1E0D, 0x1E47,
                     0x1E37, 0x1E36, 0x1E41, 0x1E40, 0x1E25, 0x1E5B, 0x1E5F, 0x1E49, 0x0304, 0x0323, 0x0307, 0x0325,
                     0x0331, 0x0130, 0x2013, 0x000A, 0x0009, 0x0D15, 0x1F00, 0xD801, 0xDC00, 0x00C0, 0x01C5})
    alphabet.push_back(u);
  uint32_t seed = 15919;
  for (int t = 0; t < 30; ++t) {
    std::u16string text;
    while (text.size() < 3000) {
      seed = seed * 1103515245u + 12345u;
      text.push_back(alphabet[(seed >> 8) % alphabet.size()]);
    }
    const int32_t length = static_cast<int32_t>(text.size());
    std::u16string lowered(static_cast<std::size_t>(LowerCasedLength(text.c_str(), length)), u'\0');
    LowerCaseUtf16(text.c_str(), length, &lowered[0]);
    const int32_t capacity = 16 * length + 64;
    GuardedBuffer<char> got(capacity), want(capacity);
    EXPECT_EQ(Iso().ToTvrCode(text.c_str(), -1, got.data(), capacity), length);
    RunSteps(lowered.c_str(), -1, want.data(), capacity,
             [](const char16_t* at, Piece<char>& piece) { return Iso().GeneralReadStep(at, piece); });
    ASSERT_TRUE(got.Check());
    ASSERT_EQ(Hex(got.Text()), Hex(want.Text())) << t;
  }
}

}  // namespace
}  // namespace tvr
