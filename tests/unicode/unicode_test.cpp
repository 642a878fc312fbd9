// The Malayalam Unicode converter: syllables, chillus, two-part vowel
// signs, escapes, control runs and capacity cuts, both directions.
#include "unicode/unicode.h"

#include <gtest/gtest.h>

#include "table_checks.h"
#include "test_util.h"

namespace tvr {
namespace {

using tvr_test::Bytes;
using tvr_test::GuardedBuffer;
using tvr_test::Hex;

// Picks the checks a row gets. The test loops skip a direction only when the row names the
// opposite one, so BothWays passes both conditions. Rows are one-way where several spellings share
// one code: U+0D7A is read as 88 5E, but 88 5E is written as U+0D23 U+0D4D U+200D.
enum Dir { ToTvr, FromTvr, BothWays };

// One expected conversion. The TvrCode side is spelled as hex pairs, which Bytes turns into the
// real string. The Unicode side ends at its first zero unit, so a row cannot contain U+0000.
struct Case {
  const char16_t* unicode;
  const char* tvrcode;
  Dir dir;
  const char* note;
};

// A consonant byte alone is dead: 7A is k with virama, and 7A 64 adds the inherent vowel, which
// has no sign of its own. An escape is FF and then the four hex digits of one UTF-16 unit as
// ASCII: U+0041 becomes FF 30 30 34 31, that is FF and "0041". A surrogate pair therefore takes
// two escapes.
const Case kCases[] = {
    {u"\x0D15", "7A 64", BothWays, "ka with its inherent vowel"},
    {u"\x0D15\x0D4D\x0D15", "7A 7A 64", BothWays, "conjunct kka"},
    {u"\x0D15\x0D3E", "7A 65", BothWays, "kā"},
    {u"\x0D15\x0D4D", "7A", BothWays, "final dead k"},
    {u"\x0D15\x0D15", "7A 64 7A 64", BothWays, "ka ka"},
    {u"\x0D15\x0D4D\x0D05", "7A 5F 64", ToTvr, "k virama + independent a gets a separator"},
    {u"\x0D15\x0D4D\x200C\x0D05", "7A 5F 64", FromTvr, "separator written as ZWNJ"},
    {u"\x0D15\x0D4D\x0D3E", "7A 5F FF 30 44 33 45", ToTvr, "virama + stray sign: separator, sign escaped"},
    {u"\x0D7A", "88 5E", ToTvr, "atomic chillu nn"},
    {u"\x0D23\x0D4D\x200D", "88 5E", BothWays, "chillu nn as virama + ZWJ"},
    {u"\x0D7B\x0D7C\x0D7D\x0D7E", "8D 5E 96 5E 99 5E 9A 5E", ToTvr, "the other atomic chillus"},
    {u"\x0D15\x0D46\x0D3E", "7A 74", ToTvr, "two-part o"},
    {u"\x0D15\x0D4A", "7A 74", BothWays, "o sign"},
    {u"\x0D15\x0D57", "7A 76", BothWays, "au written as the length mark"},
    {u"\x0D15\x0D4C", "7A 76", ToTvr, "au sign read"},
    {u"\x0D15\x0D46\x0D57", "7A 76", ToTvr, "two-part au"},
    {u"\x0D07\x0D57", "67", ToTvr, "old spelling of ī"},
    {u"\x0D46\x0D0E", "72", ToTvr, "old spelling of ai"},
    {u"\x0D09\x200D", "68 5E", ToTvr, "half-u, u + ZWJ"},
    {u"\x0D15\x0D41\x200D", "7A 68 5E", ToTvr, "half-u after a consonant, u sign + ZWJ"},
    {u"A", "FF 30 30 34 31", BothWays, "ASCII letter escaped"},
    {u"1", "FF 30 30 33 31", BothWays, "ASCII digit escaped"},
    {u"\x0D3E", "FF 30 44 33 45", BothWays, "stray vowel sign escaped"},
    {u"\xD83D\xDE00", "FF 44 38 33 44 FF 44 45 30 30", BothWays, "surrogates escaped one by one"},
    {u"\x0D67", "4B", BothWays, "Malayalam digit one"},
    {u"\x201D", "27 27", BothWays, "right double quotation mark"},
    {u"\x201C", "3C 3C", BothWays, "left double quotation mark"},
    {u"'`", "27 3C", ToTvr, "ASCII apostrophe and grave read as the curly quotes"},
    {u"\x2019\x2018", "27 3C", FromTvr, "curly quotes written"},
    {u":@[_{~", "30 36 37 3B 3D 40", BothWays, "punctuation with codes of its own"},
    {u"\x0D02\x0D03\x0D3D\x20A8", "58 59 41 43", BothWays, "anusvara, visarga, avagraha, rupee"},
    {u"\x000D\x000A\x0009", "0D 0A 09", BothWays, "control characters"},
    {u"\x0D05", "8E 64", FromTvr, "ṉ vanishes, its vowel stands alone"},
    {u"\x0D15", "7A 6C", FromTvr, "a vowel without a sign vanishes"},
    {u"\x0D15", "7A 64 AB", FromTvr, "accent marks have no Unicode form"},
    {u"\x00D4", "FF 30 44 34", FromTvr, "short escape at the end"},
    {u"", "FF 30 30 30 30", FromTvr, "escape of zero writes nothing"},
    {u"\x0D15\x0D47\x0D30\x0D33\x0D02", "7A 71 96 64 9A 64 58", BothWays, "keralam"},
};

// Length -1 converts up to the terminator. The result is built from a zero-terminated buffer, so
// it relies on the converter ending its output, and an inner zero would cut it. The chillu form is
// left out, which ChilluOption uses to check the default.
std::u16string FromTvrCode(const CMal_TvrCode_UNICODE& u, const std::string& t) {
  char16_t out[256];
  u.FromTvrCode(t.c_str(), -1, out, 256);
  return out;
}

// The reverse helper, with the same reliance on the terminator. Escapes are the costly case at
// five bytes for one unit, so 256 bytes hold 51 of them and the terminator; longer rows would need
// a larger buffer.
std::string ToTvrCode(const CMal_TvrCode_UNICODE& u, const std::u16string& s) {
  char out[256];
  u.ToTvrCode(s.c_str(), -1, out, 256);
  return out;
}

// Both sides go through Hex, so a mismatch prints readable code units instead of raw control
// bytes, and the note identifies the row.
TEST(Unicode, Cases) {
  CMal_TvrCode_UNICODE u;
  for (const Case& c : kCases) {
    const std::string t = Bytes(c.tvrcode);
    // The two directions need not be inverse for one row: U+0D15 U+0D4C reads as 7A 76, while 7A
    // 76 is written as U+0D15 U+0D57, which is why that pair has a BothWays row of its own.
    if (c.dir != FromTvr) {
      EXPECT_EQ(Hex(ToTvrCode(u, c.unicode)), Hex(t)) << c.note;
    }
    if (c.dir != ToTvr) {
      EXPECT_EQ(Hex(FromTvrCode(u, t)), Hex(std::u16string(c.unicode))) << c.note;
    }
  }
}

// The mends of the classic rules, each with what the classic rules gave for
// the same input beside what is given now.
struct MendCase {
  const char16_t* unicode;
  const char* tvrcode;
  Dir dir;
  // Null drops the comparison with the former result. A BothWays row should keep it null: the
  // reading branch ignores it for such rows, but the writing branch would take it as UTF-16 hex.
  const char* classic;  // ToTvr: the TvrCode read before; FromTvr: the UTF-16 (hex) written before
  const char* note;
};

// A mended input can appear three times, because classic holds just one string: a BothWays row
// fixes the present result, then one row for each direction names what that direction gave before.
const MendCase kMendCases[] = {
    // The samvruthokaram (half-u) as Unicode spells it: u sign + virama.
    {u"\x0D15\x0D41\x0D4D", "7A 68 5E", BothWays, nullptr, "half-u after a consonant"},
    {u"\x0D15\x0D41\x0D4D", "7A 68 5E", ToTvr, "7A 68 FF 30 44 34 44", "the virama no longer escaped"},
    {u"\x0D15\x0D41\x0D4D", "7A 68 5E", FromTvr, "0D15 0D41 200D", "no longer u sign + ZWJ"},
    {u"\x0D09\x0D4D", "68 5E", BothWays, nullptr, "independent half-u"},
    {u"\x0D09\x0D4D", "68 5E", ToTvr, "68 FF 30 44 34 44", "independent half-u, virama read"},
    {u"\x0D09\x0D4D", "68 5E", FromTvr, "0D09 200D", "independent half-u written with the virama"},
    {u"\x0D07\x0D1F\x0D24\x0D4D\x0D24\x0D41\x0D4D", "66 84 64 89 89 68 5E", BothWays, nullptr, "itattŭ"},
    {u"\x0D15\x0D42\x0D4D", "7A 69 FF 30 44 34 44", ToTvr, nullptr, "only u takes the virama: ū + virama as before"},
    // Letters that Unicode added later are read, not escaped.
    {u"\x0D4E", "96 5E", ToTvr, "FF 30 44 34 45", "dot reph: the chillu of ra"},
    {u"\x0D4E\x0D15", "96 5E 7A 64", ToTvr, "FF 30 44 34 45 7A 64", "dot reph before a consonant"},
    {u"\x0D7F", "7A 5E", ToTvr, "FF 30 44 37 46", "chillu k"},
    {u"\x0D54", "94 5E", ToTvr, "FF 30 44 35 34", "chillu m"},
    {u"\x0D55", "95 5E", ToTvr, "FF 30 44 35 35", "chillu y"},
    {u"\x0D56", "9B 5E", ToTvr, "FF 30 44 35 36", "chillu lll"},
};

TEST(Unicode, MendCases) {
  CMal_TvrCode_UNICODE u;
  for (const MendCase& c : kMendCases) {
    const std::string t = Bytes(c.tvrcode);
    if (c.dir != FromTvr) {
      const std::string read = ToTvrCode(u, c.unicode);
      EXPECT_EQ(Hex(read), Hex(t)) << c.note;
      // The last condition keeps the check consistent: if the former result equalled the expected
      // one, demanding a difference would contradict the equality just tested.
      if (c.classic != nullptr && c.dir == ToTvr && std::string(c.classic) != Hex(t)) {
        EXPECT_NE(Hex(read), c.classic) << c.note;
      }
    }
    if (c.dir != ToTvr) {
      const std::u16string written = FromTvrCode(u, t);
      EXPECT_EQ(Hex(written), Hex(std::u16string(c.unicode))) << c.note;
      // No direction test is needed here, since ToTvr rows have already been left out. The
      // comparison is by content, as Hex returns a std::string: "0D15 0D41 200D" must differ from
      // the new "0D15 0D41 0D4D".
      if (c.classic != nullptr) {
        EXPECT_NE(Hex(written), c.classic) << c.note;
      }
    }
  }
}

// TVR_KEY_CHILLU: the chillus written as consonant + virama + ZWJ
// (SEQUENCE, the classic spelling) or as the atomic letters (ATOMIC).  Both
// spellings read back as the same TvrCode.
struct ChilluCase {
  // One TvrCode string and its two Unicode spellings. Where no atomic letter applies, as for p or
  // for a conjunct, both spellings are given the same text, so the row shows that the option
  // leaves it alone.
  const char* tvrcode;
  const char16_t* sequence;
  const char16_t* atomic;
};

// 5E after a consonant byte marks the chillu. In 90 64 8D 5E 7A 64 only the middle letter has it,
// so only that one changes between the forms; 8D 8D 64 has no 5E and stays a conjunct.
const ChilluCase kChilluCases[] = {
    {"88 5E", u"\x0D23\x0D4D\x200D", u"\x0D7A"},  // nn
    {"8D 5E", u"\x0D28\x0D4D\x200D", u"\x0D7B"},  // n
    {"96 5E", u"\x0D30\x0D4D\x200D", u"\x0D7C"},  // r
    {"99 5E", u"\x0D32\x0D4D\x200D", u"\x0D7D"},  // l
    {"9A 5E", u"\x0D33\x0D4D\x200D", u"\x0D7E"},  // ll
    {"7A 5E", u"\x0D15\x0D4D\x200D", u"\x0D7F"},  // k
    {"94 5E", u"\x0D2E\x0D4D\x200D", u"\x0D54"},  // m
    {"95 5E", u"\x0D2F\x0D4D\x200D", u"\x0D55"},  // y
    {"9B 5E", u"\x0D34\x0D4D\x200D", u"\x0D56"},  // lll
    {"90 5E", u"\x0D2A\x0D4D\x200D", u"\x0D2A\x0D4D\x200D"},  // p: no atomic letter
    {"90 64 8D 5E 7A 64", u"\x0D2A\x0D28\x0D4D\x200D\x0D15", u"\x0D2A\x0D7B\x0D15"},
    {"8D 8D 64", u"\x0D28\x0D4D\x0D28", u"\x0D28\x0D4D\x0D28"},  // a conjunct is no chillu
};

TEST(Unicode, ChilluOption) {
  CMal_TvrCode_UNICODE u;
  for (const ChilluCase& c : kChilluCases) {
    const std::string t = Bytes(c.tvrcode);
    char16_t out[64];
    u.FromTvrCode(t.c_str(), -1, out, 64, ChilluForm::Sequence);
    EXPECT_EQ(Hex(std::u16string(out)), Hex(std::u16string(c.sequence))) << c.tvrcode;
    // Goes through the helper that passes no form, so a changed default argument fails here even
    // if both explicit forms still work.
    EXPECT_EQ(Hex(FromTvrCode(u, t)), Hex(std::u16string(c.sequence))) << "the default is SEQUENCE: " << c.tvrcode;
    u.FromTvrCode(t.c_str(), -1, out, 64, ChilluForm::Atomic);
    EXPECT_EQ(Hex(std::u16string(out)), Hex(std::u16string(c.atomic))) << c.tvrcode;
    // Reading takes no option. Both spellings must come back to the same bytes, or text written in
    // one form could not be exchanged with text in the other.
    EXPECT_EQ(Hex(ToTvrCode(u, c.sequence)), Hex(t)) << c.tvrcode;
    EXPECT_EQ(Hex(ToTvrCode(u, c.atomic)), Hex(t)) << c.tvrcode;
  }
}

// Every pair reaches its map, and reading is unambiguous: no Unicode
// spelling belongs to two records of a map (a code may have several
// spellings, of which the first is written).
TEST(Unicode, Tables) {
  using tvr_test::ForwardPairs;
  using tvr_test::ReversePairs;
  CMal_TvrCode_UNICODE u;
  // The map member is a reference into u, so the converter has to outlive this array.
  const struct {
    const CByte2WordMap& map;
    TableView<WordPair> table;
  } kMaps[] = {{u.special, unicode::kSpecial},
               {u.independentVowels, unicode::kIndependentVowels},
               {u.vowelSigns, unicode::kVowelSigns},
               {u.consonants, unicode::kConsonants},
               {u.symbols, unicode::kSymbols}};
  for (const auto& m : kMaps) {
    // The trace shows the index of the failing map. It works because m is a reference to the array
    // element; a copy would have an unrelated address.
    SCOPED_TRACE(&m - kMaps);
    // Comparing record counts with the pairs counted from the source table shows a pair that was
    // lost or merged while the map was being built.
    EXPECT_EQ(m.map.ForwardRecords().size(), ForwardPairs({m.table}));
    EXPECT_EQ(m.map.ReverseRecords().size(), ReversePairs({m.table}));
    EXPECT_EQ(tvr_test::RepeatedReverseKeys(m.map), std::vector<std::string>());
  }
  // The atomic chillus: the special letters but the dot reph, written only.
  std::size_t atomic = 0;
  // The comparison adds 0 or 1. The dot reph is left out because it shares 96 5E with U+0D7C, and
  // one code can be written as only one of them.
  for (const WordPair& p : unicode::kSpecial) atomic += p.text[0] != 0x0D4E;
  EXPECT_EQ(u.atomicChillus.ForwardRecords().size(), atomic);
  EXPECT_TRUE(u.atomicChillus.ReverseRecords().empty());
  EXPECT_EQ(tvr_test::RepeatedForwardKeys(u.atomicChillus), std::vector<std::string>());
}

// Forty line feeds split into a run of 31 and one of 9. A piece is written whole or not at all, so
// a 32-byte buffer takes the first run and the terminator, and nothing of the second.
TEST(Unicode, ControlRunsOfAtMost31) {
  CMal_TvrCode_UNICODE u;
  const std::u16string forty(40, u'\n');
  // One piece per run: with room for 31 + terminator only the first fits.
  GuardedBuffer<char> cut(32);
  // The return value counts input units consumed, so a caller can tell from 31 that nine units
  // remain.
  EXPECT_EQ(u.ToTvrCode(forty.c_str(), -1, cut.data(), cut.capacity()), 31);
  EXPECT_EQ(cut.Text(), std::string(31, '\n'));
  EXPECT_TRUE(cut.Check());
  GuardedBuffer<char16_t> back(32);
  const std::string bytes(40, '\n');
  EXPECT_EQ(u.FromTvrCode(bytes.c_str(), -1, back.data(), back.capacity()), 31);
  EXPECT_TRUE(back.Check());
  char whole[64];
  // With 64 bytes both runs fit, so the count reaches 40: the limit of 31 bounds a piece, not the
  // whole conversion.
  EXPECT_EQ(u.ToTvrCode(forty.c_str(), -1, whole, sizeof whole), 40);
}

TEST(Unicode, CapacityAndLength) {
  CMal_TvrCode_UNICODE u;
  {
    // Three units hold the first syllable part, U+0D15 U+0D4D, and the terminator. The result is
    // 1, the single 7A consumed, not the two units written; the following 7A 64 would need one
    // more unit.
    GuardedBuffer<char16_t> out(3);
    const std::string t = Bytes("7A 7A 64");
    EXPECT_EQ(u.FromTvrCode(t.c_str(), -1, out.data(), out.capacity()), 1);
    EXPECT_EQ(out.Text(), u"\x0D15\x0D4D");
    EXPECT_TRUE(out.Check());
  }
  {
    // A step that starts before `length` may read past it.
    char out[16];
    // Length 1 ends after the consonant, yet the vowel sign behind it is taken into the same step,
    // so 2 is returned.
    EXPECT_EQ(u.ToTvrCode(u"\x0D15\x0D3E", 1, out, sizeof out), 2);
    EXPECT_EQ(Hex(out), "7A 65");
  }
  {
    // An escape is one piece of five bytes.
    GuardedBuffer<char> out(5);
    // The escape needs five bytes and the terminator a sixth. Nothing is consumed, and the output
    // is still a terminated empty string.
    EXPECT_EQ(u.ToTvrCode(u"A", -1, out.data(), out.capacity()), 0);
    EXPECT_EQ(out.Text(), "");
    EXPECT_TRUE(out.Check());
  }
  {
    const std::string t = Bytes("FF 30 44 34");
    char16_t out[8];
    EXPECT_EQ(u.FromTvrCode(t.c_str(), -1, out, 8), 5);  // one more than remained
  }
  // The whole result is seven units: five for the word, one for the escaped letter and the
  // terminator. Capacities 1 to 6 therefore cut at different places and 7 to 11 have room to
  // spare. Only the guards are checked, not the text.
  for (int32_t cap = 1; cap < 12; ++cap) {
    GuardedBuffer<char16_t> out(cap);
    const std::string t = Bytes("7A 71 96 64 9A 64 58 FF 30 30 34 31");
    u.FromTvrCode(t.c_str(), -1, out.data(), out.capacity());
    EXPECT_TRUE(out.Check()) << cap;
  }
}

}  // namespace
}  // namespace tvr
