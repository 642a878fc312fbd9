// Tests of CTvrCode_ANSI: TvrCode <-> "ANSI" glyph bytes.
#include "font/ansi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/tvrcode.h"
#include "platform/utf8.h"
#include "table_checks.h"
#include "test_util.h"
#include "unicode/unicode.h"

namespace {

using tvr::CTvrCode_ANSI;
using tvr_test::Bytes;
using tvr_test::GuardedBuffer;
using tvr_test::Hex;

std::string Write(const CTvrCode_ANSI& ansi, const std::string& tvr) {
  GuardedBuffer<char> out(256);
  ansi.FromTvrCode(tvr.c_str(), -1, out.data(), out.capacity());
  EXPECT_TRUE(out.Check());
  return out.Text();
}

std::string Read(CTvrCode_ANSI& ansi, const std::string& glyphs) {
  GuardedBuffer<char> out(256);
  ansi.ToTvrCode(glyphs.c_str(), -1, out.data(), out.capacity());
  EXPECT_TRUE(out.Check());
  return out.Text();
}

enum Direction { kBoth, kWriteOnly, kReadOnly };

struct Case {
  const char* tvr;    // TvrCode, hex
  const char* glyphs; // ANSI, hex
  Direction direction;
  const char* what;
};

const Case kCases[] = {
    // Syllables and the visible virama.
    {"7A 64", "4B", kBoth, "ka: the inherent vowel draws nothing"},
    {"7A", "4B A7", kBoth, "dead k shows the virama"},
    {"7A 65", "4B 78", kBoth, "kā"},
    {"7A 76", "4B A6", kBoth, "kau: the length mark after"},
    {"7A 6B", "4B A7 75", kWriteOnly, "r̥̄ has no sign: dead k, then the letter"},
    // Pre-base vowel signs and the ra sign.
    {"7A 70", "A4 4B", kBoth, "ke"},
    {"7A 72", "A4 A4 4B", kBoth, "kai: both e signs before"},
    {"7A 74", "A4 4B 78", kBoth, "ko: e sign before, ā sign after"},
    {"7A 75", "A5 4B 78", kBoth, "kō"},
    {"7A 96 70", "A4 F6 4B", kBoth, "kre: vowel sign before the ra sign"},
    {"7A 96 95", "F6 4B F5 A7", kBoth, "k, r, y, dead"},
    {"7A 99 64", "4B F8", kBoth, "kla"},
    {"7A 9A 64", "4B F8", kWriteOnly, "ḷa as a sign is the la sign"},
    {"7A 76", "A4 4B A6", kReadOnly, "e sign + length mark = au"},
    // The sign limit: a cluster takes signs while shorter than four codes.
    {"7A 96 95 9D 64", "F6 4B F5 FB", kWriteOnly, "three signs after one consonant"},
    {"7A 96 95 9D 99 64", "F6 4B F5 FB A7 6D", kWriteOnly, "a fourth sign starts a new cluster"},
    {"A0 97 97 95 9D 64", "D4 F5 A7 70", kWriteOnly, "three-code ligature takes one sign"},
    // Ligatures and subjoined glyphs.
    {"7A 7A 64", "AF", kBoth, "kka ligature"},
    {"A0 97 97", "D4 A7", kBoth, "sṟṟ ligature, dead"},
    {"8D 97 64", "A9 F7", kBoth, "nṟa: chillu glyph + subjoined ṟa, not a chillu"},
    {"7A 84 64", "4B E6", kBoth, "ka+ṭa: base + subjoined"},
    {"7A 90 64", "4B A7 65", kWriteOnly, "k+pa has no glyph: virama, then pa"},
    {"7A 5F 90 64", "4B A7 65", kBoth, "the separator keeps the virama"},
    {"7A 90 64", "4B F0", kReadOnly, "subjoined pa reads without a map pair"},
    {"7A 7A 7A 7A 7A 64 0A", "4B DC DC DC DC DC 0A", kReadOnly, "at most four consonants added; the fifth glyph is dropped"},
    // Chillu and other final forms, the half-u.
    {"8D 5E", "A9", kBoth, "chillu of na"},
    {"88 5E 96 5E 99 5E 9A 5E", "A8 AA AB AC", kBoth, "chillus of ṇa, ra, la, ḷa"},
    {"7A 5E", "4B A7", kWriteOnly, "k has no chillu"},
    {"7A 8D 5E", "4B EF A7", kWriteOnly, "no chillu at the end of a cluster"},
    {"7A 68 5E", "4B A1 A7", kBoth, "half-u"},
    {"68 5E", "44", kWriteOnly, "the independent u draws no half-u"},
    // Anusvara and visarga: the same glyph with or without the joiner, read
    // back as the plain sign (no stray joiner).
    {"58", "49", kBoth, "anusvara"},
    {"59", "4A", kBoth, "visarga"},
    {"58 5E", "49", kWriteOnly, "anusvara + joiner"},
    {"7A 64 58", "4B 49", kBoth, "kaṁ"},
    {"7A 71 96 64 9A 64 58", "A5 4B 6B 6E 49", kBoth, "kēraḷaṁ"},
    {"7A 58", "4B A7 49", kBoth, "no separator before a sign"},
    {"A0 65 59", "73 78 4A", kBoth, "sāḥ"},
    // The separator after a visible virama.
    {"7A 5F 7A 64", "4B A7 4B", kBoth, "before a consonant"},
    {"7A 5F 64", "4B A7 41", kBoth, "before an independent vowel"},
    {"7A 5F 8D 5E", "4B A7 A9", kBoth, "before a chillu"},
    {"7A 20 7A 64", "4B A7 20 4B", kBoth, "not across a space"},
    {"7A 5F 7A 5F 64", "4B A7 4B A7 41", kBoth, "after each virama"},
    // Independent vowels.
    {"64 65 66 68 6A 70 71 74", "41 42 43 44 45 46 47 48", kBoth, "one-glyph vowels"},
    {"67 69 6B 72 75 76", "43 A6 44 A6 75 A4 46 48 78 48 A6", kBoth, "two-glyph vowels"},
    {"6C 6D 6E 6F 73", "", kWriteOnly, "vowels without a glyph"},
    // Symbols.
    {"20 21 2F 30 35 37 3B 3C 3D 40", "20 21 2F 3A 3F 5B 5F 60 7B 7E", kBoth, "punctuation"},
    {"41 43", "84 40", kBoth, "avagraha, rupee sign"},
    {"4A 4B 53", "30 31 39", kBoth, "digits"},
    {"AB AC AD AE AF B0 B1", "96 97 98 9A 99 9B 9C", kBoth, "accent marks"},
    {"36 5E 5F 42 D7", "", kWriteOnly, "no glyph"},
    // Escapes and bytes without meaning.
    {"FF 30 30 34 31", "41", kWriteOnly, "escape of U+0041: one byte"},
    {"FF 30 30 46 46 FF 30 30 30 31", "FF 01", kWriteOnly, "escapes of 0xFF and 1"},
    {"FF 30 44 31 35 FF 30 30 30 30", "3F 3F", kWriteOnly, "escapes of U+0D15 and 0: ?"},
    {"FF 30 30 37 36", "76", kReadOnly, "a byte without meaning below 0x80 escapes"},
    {"FF 30 30 37 38 85", "78 56 A7", kReadOnly, "a vowel sign without a base escapes"},
    {"", "A7 B7 F6 A4", kReadOnly, "glyphs from 0x80 up without meaning drop"},
    {"7A 64 7A 96 64", "4B F6 4B", kReadOnly, "a ra sign after the base starts the next cluster"},
    {"7A 65 FF 30 30 37 38", "4B 78 78", kReadOnly, "a second ā sign does not fit"},
    {"7A", "4B 78 A7", kReadOnly, "the virama clears the vowel read before it"},
    {"0A 09 7A 64 0D", "0A 09 4B 0D", kBoth, "control characters"},
};

// The ra sign and ṟa.  Before this change the writer drew ṟa after a
// cluster with the ra sign, and the reader put the ra of the ra signs after
// every consonant of the cluster, always as ra (the `classic` columns).  Now
// ṟa is drawn as its subjoined glyph, after the base; the reader puts the ra
// before the signs of ya, va and ṟa that end the cluster (consonant + ra + ya,
// never ya + ra), and reads two ra signs, or one on a lone ṟa, as ṟa (text
// from other writers: റ്റ, never റ്ര).
struct RaSignCase {
  const char* tvr;
  const char* glyphs;
  Direction direction;
  const char* classicRead;    // what the reader gave for `glyphs` before, or null: the same
  const char* classicGlyphs;  // what the writer gave for `tvr` before, or null: the same
  const char* what;
};

const RaSignCase kRaSignCases[] = {
    {"89 96 95 64", "F6 5A F5", kBoth, "89 95 96 64", nullptr, "tra + ya: ത്ര്യ"},
    {"89 96 9D 64", "F6 5A FB", kBoth, "89 9D 96 64", nullptr, "tra + va: ത്ര്വ"},
    {"7A 96 95 9D 64", "F6 4B F5 FB", kBoth, "7A 95 9D 96 64", nullptr, "ra before both ya and va"},
    {"A0 96 97 64", "F6 73 F7", kBoth, "A0 97 96 64", nullptr, "and before a subjoined ṟa"},
    {"7A 96 64", "F6 4B", kBoth, nullptr, nullptr, "one ra sign on another consonant is ra"},
    {"95 96 64", "F6 6A", kBoth, nullptr, nullptr, "a base ya is no sign: its ra stays after it"},
    {"A0 97 97 96 64", "F6 D4", kBoth, nullptr, nullptr, "ra on sṟṟ stays ra: സ്റ്റ്ര"},
    {"8D 97 96 64", "F6 A9 F7", kBoth, nullptr, nullptr, "ra on nṟ stays ra"},
    {"7A 97 64", "4B F7", kBoth, nullptr, "F6 4B", "kṟa: subjoined ṟa"},
    {"9F 97 64", "72 F7", kBoth, nullptr, "F6 72", "ṣṟa: ഷ്റ"},
    {"84 70 7A A0 97 97", "A4 55 4B FE F7 F7 A7", kBoth, nullptr, "A4 55 F6 F6 4B FE A7", "ടെക്സ്റ്റ്"},
    {"90 97 97 95 69", "65 F7 F7 F5 A2", kBoth, nullptr, "F6 F6 65 F5 A2", "p, ṟṟ, y, ū: പ്റ്റ്യൂ"},
    {"91 97 97 9D 70", "A4 66 F7 F7 FB", kBoth, nullptr, "A4 F6 F6 66 FB", "ph, ṟṟ, ve: ഫ്റ്റ്വെ"},
    // Ra signs for ṟa, as other writers draw them.
    {"84 70 7A A0 97 97", "A4 55 F6 F6 4B FE A7", kReadOnly, "84 70 7A A0 96 96", nullptr, "two ra signs are ṟṟ"},
    {"90 97 97 95 69", "F6 F6 65 F5 A2", kReadOnly, "90 95 96 96 69", nullptr, "ṟṟ before ya"},
    {"97 97 64", "F6 6C", kReadOnly, "97 96 64", nullptr, "a ra sign on a lone ṟa is ṟa"},
};

TEST(AnsiTest, RaSignAndRra) {
  CTvrCode_ANSI ansi;
  for (const RaSignCase& c : kRaSignCases) {
    SCOPED_TRACE(c.what);
    const std::string tvr = Bytes(c.tvr);
    const std::string read = Read(ansi, Bytes(c.glyphs));
    EXPECT_EQ(Hex(read), Hex(tvr));
    if (c.classicRead != nullptr) {
      EXPECT_NE(Hex(read), c.classicRead);
    }
    if (c.direction == kReadOnly) continue;
    const std::string written = Write(ansi, tvr);
    EXPECT_EQ(Hex(written), Hex(Bytes(c.glyphs)));
    if (c.classicGlyphs != nullptr) {
      EXPECT_NE(Hex(written), c.classicGlyphs);
    }
  }
}

TEST(AnsiTest, Cases) {
  CTvrCode_ANSI ansi;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string tvr = Bytes(c.tvr);
    const std::string glyphs = Bytes(c.glyphs);
    if (c.direction != kReadOnly) {
      EXPECT_EQ(Hex(Write(ansi, tvr)), Hex(glyphs)) << "writing " << c.tvr;
    }
    if (c.direction != kWriteOnly) {
      EXPECT_EQ(Hex(Read(ansi, glyphs)), Hex(tvr)) << "reading " << c.glyphs;
    }
  }
}

// A call that ends on a visible virama leaves no separator to the next.
TEST(AnsiTest, ViramaFlagClearedPerCall) {
  CTvrCode_ANSI ansi;
  EXPECT_EQ(Hex(Read(ansi, Bytes("4B A7"))), "7A");
  EXPECT_EQ(Hex(Read(ansi, Bytes("41"))), "64");
  EXPECT_EQ(Hex(Read(ansi, Bytes("4B A7"))), "7A");
  EXPECT_EQ(Hex(Read(ansi, Bytes("4B"))), "7A 64");
}

TEST(AnsiTest, LengthLimitsInput) {
  CTvrCode_ANSI ansi;
  const std::string tvr = Bytes("7A 64 7A 70");
  GuardedBuffer<char> out(16);
  EXPECT_EQ(ansi.FromTvrCode(tvr.c_str(), 2, out.data(), out.capacity()), 2);
  EXPECT_EQ(Hex(out.Text()), "4B");
  const std::string glyphs = Bytes("4B A4 4B");
  EXPECT_EQ(ansi.ToTvrCode(glyphs.c_str(), 1, out.data(), out.capacity()), 1);
  EXPECT_EQ(Hex(out.Text()), "7A 64");
}

// A control run is copied in steps of at most 31 bytes: 40 bytes need a
// step of 31 (fits a capacity of 32 exactly) and one of 9.
TEST(AnsiTest, ControlRunSteps) {
  CTvrCode_ANSI ansi;
  const std::string run(40, '\x01');
  for (int direction = 0; direction < 2; ++direction) {
    SCOPED_TRACE(direction == 0 ? "writing" : "reading");
    auto convert = [&](int32_t capacity, GuardedBuffer<char>& out) {
      return direction == 0 ? ansi.FromTvrCode(run.c_str(), -1, out.data(), capacity)
                            : ansi.ToTvrCode(run.c_str(), -1, out.data(), capacity);
    };
    GuardedBuffer<char> small(31), exact(32), full(41);
    EXPECT_EQ(convert(31, small), 0);
    EXPECT_EQ(small.Text(), "");
    EXPECT_EQ(convert(32, exact), 31);
    EXPECT_EQ(exact.Text(), std::string(31, '\x01'));
    EXPECT_EQ(convert(41, full), 40);
    EXPECT_EQ(full.Text(), run);
    EXPECT_TRUE(small.Check() && exact.Check() && full.Check());
  }
}

// At every capacity the output is the conversion of the input consumed:
// whole steps only, never written past the capacity.
TEST(AnsiTest, CapacityCuts) {
  CTvrCode_ANSI ansi;
  const std::string tvr = Bytes("7A 96 70 20 8D 5E 7A 5F 90 64 FF 30 30 34 31 A0 97 97 95 64 7A 68 5E 58");
  const std::string glyphs = Write(ansi, tvr);
  EXPECT_EQ(Hex(glyphs), "A4 F6 4B 20 A9 4B A7 65 41 D4 F5 4B A1 A7 49");
  EXPECT_EQ(Hex(Read(ansi, glyphs)), Hex(Bytes("7A 96 70 20 8D 5E 7A 5F 90 64 64 A0 97 97 95 64 7A 68 5E 58")));

  for (int direction = 0; direction < 2; ++direction) {
    const std::string& in = direction == 0 ? tvr : glyphs;
    const std::string whole = direction == 0 ? glyphs : Read(ansi, glyphs);
    std::string previous;
    for (int32_t capacity = 0; capacity <= static_cast<int32_t>(whole.size()) + 1; ++capacity) {
      SCOPED_TRACE((direction == 0 ? "writing, capacity " : "reading, capacity ") + std::to_string(capacity));
      GuardedBuffer<char> out(capacity);
      const int32_t consumed = direction == 0 ? ansi.FromTvrCode(in.c_str(), -1, out.data(), capacity)
                                              : ansi.ToTvrCode(in.c_str(), -1, out.data(), capacity);
      ASSERT_TRUE(out.Check());
      const std::string text = out.Text();
      const std::string prefix = in.substr(0, static_cast<size_t>(consumed));
      EXPECT_EQ(Hex(text), Hex(direction == 0 ? Write(ansi, prefix) : Read(ansi, prefix)));
      EXPECT_EQ(whole.compare(0, text.size(), text), 0);
      EXPECT_GE(text.size(), previous.size());
      previous = text;
    }
    EXPECT_EQ(previous, whole);
  }
  GuardedBuffer<char> two(2);
  EXPECT_EQ(ansi.FromTvrCode(Bytes("7A 74").c_str(), -1, two.data(), 2), 0);
  EXPECT_EQ(two.Text(), "");
  EXPECT_TRUE(two.Check());
}

// ---- The maps ----

// The consonants in the order that numbers their glyphs: base glyphs run
// from K (0x4B) to Z and on from a (0x61); subjoined glyphs from 0xDC.
struct Consonant {
  const char* name;
  unsigned char code;
};
const Consonant kOrder[] = {
    {"ka", 0x7A}, {"kha", 0x7B}, {"ga", 0x7C}, {"gha", 0x7D}, {"ṅa", 0x7E}, {"ca", 0x7F},
    {"cha", 0x80}, {"ja", 0x81}, {"jha", 0x82}, {"ña", 0x83}, {"ṭa", 0x84}, {"ṭha", 0x85},
    {"ḍa", 0x86}, {"ḍha", 0x87}, {"ṇa", 0x88}, {"ta", 0x89}, {"tha", 0x8A}, {"da", 0x8B},
    {"dha", 0x8C}, {"na", 0x8D}, {"pa", 0x90}, {"pha", 0x91}, {"ba", 0x92}, {"bha", 0x93},
    {"ma", 0x94}, {"ya", 0x95}, {"ra", 0x96}, {"ṟa", 0x97}, {"la", 0x99}, {"ḷa", 0x9A},
    {"ḻa", 0x9B}, {"va", 0x9D}, {"śa", 0x9E}, {"ṣa", 0x9F}, {"sa", 0xA0}, {"ha", 0xA1},
};

int IndexOf(const std::string& name) {
  for (int i = 0; i < 36; ++i)
    if (name == kOrder[i].name) return i;
  ADD_FAILURE() << "no consonant " << name;
  return 0;
}

unsigned char BaseGlyph(int i) { return static_cast<unsigned char>(i < 16 ? 0x4B + i : 0x61 + i - 16); }
unsigned char SubjoinedGlyph(int i) { return static_cast<unsigned char>(0xDC + i); }

// "ka+ṭa" -> its TvrCode run.
std::string ClusterCodes(const std::string& name) {
  std::string codes;
  std::stringstream parts(name);
  std::string part;
  while (std::getline(parts, part, '+')) codes.push_back(static_cast<char>(kOrder[IndexOf(part)].code));
  return codes;
}

std::vector<std::string> Split(const char* list) {
  std::vector<std::string> items;
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) {
    item.erase(0, item.find_first_not_of(' '));
    items.push_back(item);
  }
  return items;
}

std::string Key(const tvr::SConversionByte2Byte& r) { return std::string(r.key, static_cast<size_t>(r.keyLength)); }
std::string Value(const tvr::SConversionByte2Byte& r) { return std::string(r.value, static_cast<size_t>(r.valueLength)); }

// Every pair reaches its map; no map holds a code or a glyph sequence
// twice, so writing and reading are both unambiguous; every code the
// Unicode converter reads has glyphs but the commercial at (0x36), which
// vanishes.
TEST(AnsiTest, Maps) {
  CTvrCode_ANSI ansi;
  const tvr::CByte2ByteMap* maps[] = {&ansi.IndependentVowels(), &ansi.VowelSigns(), &ansi.Symbols(),
                                      &ansi.Consonants()};
  const tvr::TableView<tvr::BytePair> tables[] = {tvr::ansi::kIndependentVowels, tvr::ansi::kVowelSigns,
                                                  tvr::ansi::kSymbols, tvr::ansi::kConsonants};
  for (int t = 0; t < 4; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(maps[t]->ForwardRecords().size(), tvr_test::ForwardPairs({tables[t]}));
    EXPECT_EQ(maps[t]->ReverseRecords().size(), tvr_test::ReversePairs({tables[t]}));
    EXPECT_EQ(tvr_test::RepeatedForwardKeys(*maps[t]), std::vector<std::string>());
    EXPECT_EQ(tvr_test::RepeatedReverseKeys(*maps[t]), std::vector<std::string>());
  }
  EXPECT_EQ(tvr_test::CodesWithoutRow([&maps](const char* k) {
              return std::any_of(std::begin(maps), std::end(maps),
                                 [k](const tvr::CByte2ByteMap* m) { return m->FindForward(k) != nullptr; });
            }),
            std::vector<std::string>{"36"});
}

// The consonants map in sorted order: the three-code ligature, the other
// one-glyph ligatures, the base + subjoined clusters (na+ṟa last: its two
// glyphs were added after them), then the single consonants.  Every record
// is checked against the glyph numbering, so a slip in any row shows.
TEST(AnsiTest, ConsonantRecords) {
  CTvrCode_ANSI ansi;
  const auto& records = ansi.Consonants().ForwardRecords();
  ASSERT_EQ(records.size(), tvr::ansi::kConsonants.size);
  EXPECT_EQ(Hex(Key(records[0])), "A0 97 97");
  EXPECT_EQ(Hex(Value(records[0])), "D4");

  const std::vector<std::string> ligatures = Split(
      "ka+ka AF, ka+ta B0, ka+ṣa B1, ga+na B2, ga+ma B3, ṅa+ka B4, ṅa+ṅa B5, ca+ca B6, ja+ja B8, ja+ña B9, "
      "ña+ca BA, ña+ja D8, ña+ña BB, ṭa+ṭa BC, ṇa+ṭa BD, ṇa+ḍa BE, ṇa+ma BF, ta+ta C0, ta+tha C1, ta+na D9, "
      "ta+bha C2, ta+ma C3, ta+sa C4, da+da C5, da+dha C6, na+ta C7, na+tha C8, na+da C9, na+dha CA, na+na CB, "
      "na+pa CC, na+ma CD, ba+ba CE, ma+ma CF, ya+ya D0, ḷa+ḷa D7, va+va D1, śa+ca D2, sa+tha D3, ha+na D5, "
      "ha+ma D6");
  ASSERT_EQ(ligatures.size(), 41u);
  size_t r = 1;
  for (const std::string& l : ligatures) {
    const size_t space = l.find(' ');
    SCOPED_TRACE(l);
    EXPECT_EQ(Hex(Key(records[r])), Hex(ClusterCodes(l.substr(0, space))));
    EXPECT_EQ(Hex(Value(records[r])), l.substr(space + 1));
    ++r;
  }

  const std::vector<std::string> subjoined = Split(
      "ka+ṭa, ka+ṇa, ka+na, ka+ma, ka+sa, ga+ga, gha+na, ca+cha, ña+cha, ḍa+ḍa, ḍa+ḍha, ḍa+ma, ṇa+ṭha, ṇa+ḍha, "
      "ṇa+ṇa, tha+na, tha+ma, dha+na, dha+ma, pa+ṭa, pa+ta, pa+na, pa+pa, pa+pha, pa+sa, pha+ka, pha+ṭa, "
      "pha+ta, pha+na, pha+pa, pha+ma, pha+sa, ba+ga, ba+ja, ba+da, ba+dha, ba+na, ma+na, ya+ka, ya+ca, ya+ta, "
      "ya+na, ya+pa, ya+ma, ṟa+ṟa, la+ka, la+ga, la+ca, la+ta, la+pa, la+pha, la+ba, la+ma, ḻa+ka, ḻa+ca, "
      "ḻa+ta, ḻa+na, ḻa+pa, ḻa+ma, ḻa+sa, śa+cha, śa+na, śa+ma, śa+śa, ṣa+ka, ṣa+ṭa, ṣa+ṭha, ṣa+ṇa, ṣa+pa, "
      "ṣa+ma, sa+ka, sa+kha, sa+ṭa, sa+ta, sa+na, sa+pa, sa+pha, sa+ma, sa+sa");
  ASSERT_EQ(subjoined.size(), 79u);
  for (const std::string& s : subjoined) {
    SCOPED_TRACE(s);
    const size_t plus = s.find('+');
    const int first = IndexOf(s.substr(0, plus));
    const int second = IndexOf(s.substr(plus + 1));
    EXPECT_EQ(Hex(Key(records[r])), Hex(ClusterCodes(s)));
    EXPECT_EQ(Hex(Value(records[r])), Hex(std::string{static_cast<char>(BaseGlyph(first)),
                                                      static_cast<char>(SubjoinedGlyph(second))}));
    ++r;
  }
  EXPECT_EQ(Hex(Key(records[r])), "8D 97");
  EXPECT_EQ(Hex(Value(records[r])), "A9 F7");
  ++r;
  for (int i = 0; i < 36; ++i, ++r) {
    SCOPED_TRACE(kOrder[i].name);
    EXPECT_EQ(Hex(Key(records[r])), Hex(std::string(1, static_cast<char>(kOrder[i].code))));
    EXPECT_EQ(Hex(Value(records[r])), Hex(std::string(1, static_cast<char>(BaseGlyph(i)))));
  }
  EXPECT_EQ(r, records.size());
}

// Every subjoined glyph except the ra sign reads back as its consonant;
// every base glyph as its consonant.
TEST(AnsiTest, GlyphNumbering) {
  CTvrCode_ANSI ansi;
  for (int i = 0; i < 36; ++i) {
    SCOPED_TRACE(kOrder[i].name);
    const std::string code(1, static_cast<char>(kOrder[i].code));
    EXPECT_EQ(Hex(Read(ansi, std::string(1, static_cast<char>(BaseGlyph(i))))), Hex(code + "\x64"));
    if (kOrder[i].code == 0x96) continue;
    const std::string glyphs{static_cast<char>(BaseGlyph(0)), static_cast<char>(SubjoinedGlyph(i))};
    EXPECT_EQ(Hex(Read(ansi, glyphs)), Hex("\x7A" + code + "\x64"));
  }
}

// Lookups that depend on the order of records.
TEST(AnsiTest, OrderSensitiveLookups) {
  CTvrCode_ANSI ansi;
  char value[64];
  // Longest glyph string first: ī is i + length mark, not i.
  EXPECT_EQ(ansi.IndependentVowels().LookupReverse(Bytes("43 A6").c_str(), value), 2);
  EXPECT_EQ(Hex(value), "67");
  EXPECT_EQ(ansi.IndependentVowels().LookupReverse(Bytes("43 4B").c_str(), value), 1);
  EXPECT_EQ(Hex(value), "66");
  // na+ṟa's two glyphs before the chillu of na.
  EXPECT_EQ(ansi.Consonants().LookupReverse(Bytes("A9 F7").c_str(), value), 2);
  EXPECT_EQ(Hex(value), "8D 97");
  // The crossed accent marks.
  EXPECT_EQ(ansi.Symbols().LookupReverse(Bytes("9A").c_str(), value), 1);
  EXPECT_EQ(Hex(value), "AE");
  EXPECT_EQ(ansi.Symbols().LookupReverse(Bytes("99").c_str(), value), 1);
  EXPECT_EQ(Hex(value), "AF");
  // The joiner and the separator: forward only, empty.
  EXPECT_EQ(ansi.Symbols().LookupForward(Bytes("5E").c_str(), value), 1);
  EXPECT_EQ(Hex(value), "");
  // The inherent vowel's empty sign.
  EXPECT_EQ(ansi.VowelSigns().LookupForward(Bytes("64").c_str(), value), 1);
  EXPECT_EQ(Hex(value), "");
}

// ---- Round trip over the word list ----
//
// Every word's TvrCode, written as glyphs and read back, either returns
// unchanged or differs only in the ways the font cannot help:

enum RoundTripKind {
  kSeparatorAdded,    // a cluster without a glyph is drawn with a visible virama
  kSeparatorDropped,  // a separator that keeps no virama visible draws nothing
  kJoinerDropped,     // a joiner that makes no chillu or half-u draws nothing
  kSignReadAsShared,  // ḷa drawn as the la sign; k+ya+ra read as k+ra+ya
  kEscapeAsQuestion,  // a character the font cannot hold is written "?"
  kRoundTripKinds
};
const char* const kRoundTripKindNames[] = {
    "separator added after a visible virama",
    "separator without a virama dropped",
    "joiner without a chillu or half-u dropped",
    "ḷa sign read as la, ya + ra as ra + ya",
    "escape above 0xFF written as ?",
};
static_assert(sizeof kRoundTripKindNames / sizeof kRoundTripKindNames[0] == kRoundTripKinds, "one name a kind");

unsigned char At(const std::string& s, size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0; }
bool IsConsonantAt(const std::string& s, size_t i) { return tvr::IsConsonantCode(At(s, i)); }
bool IsSignConsonant(unsigned char c) { return c == 0x95 || c == 0x96 || c == 0x97 || c == 0x99 || c == 0x9A || c == 0x9D; }
bool HasChillu(unsigned char c) { return c == 0x88 || c == 0x8D || c == 0x96 || c == 0x99 || c == 0x9A; }

// True when `read` is `cluster` as read back after its last consonants were
// drawn as signs: ḷa as the la sign, ra as the ra sign, whose ra the reader
// puts before the ya, va and ṟa signs that end the cluster (and reads as ṟa
// when there are two ra signs, or one on a lone ṟa).
bool SignsReadBack(const std::string& cluster, const std::string& read) {
  for (size_t k = 1; k < cluster.size(); ++k) {
    std::string run = cluster.substr(0, k);
    int ras = 0;
    bool signs = true;
    for (size_t i = k; i < cluster.size() && signs; ++i) {
      const unsigned char c = static_cast<unsigned char>(cluster[i]);
      signs = IsSignConsonant(c);
      if (c == 0x96)
        ++ras;
      else
        run.push_back(c == 0x9A ? '\x99' : static_cast<char>(c));
    }
    if (!signs) continue;
    size_t at = run.size();
    if (ras > 0)
      while (at > k && (At(run, at - 1) == 0x95 || At(run, at - 1) == 0x9D || At(run, at - 1) == 0x97)) --at;
    const bool rra = ras >= 2 || (ras == 1 && run == "\x97");
    const std::string expected = run.substr(0, at) + std::string(static_cast<size_t>(ras), rra ? '\x97' : '\x96') +
                                 run.substr(at);
    if (expected == read) return true;
  }
  return false;
}

// Counts the kinds of difference between `t` (a word's TvrCode) and `r` (read
// back from its glyphs); false when a difference is of none of these kinds.
bool ExplainRoundTrip(const std::string& t, const std::string& r, int (&kinds)[kRoundTripKinds]) {
  size_t i = 0, j = 0;
  while (i < t.size() || j < r.size()) {
    if (IsConsonantAt(t, i) && IsConsonantAt(r, j)) {
      // A consonant run, which the writer may have drawn as several
      // clusters; read back, a separator follows each one that showed a
      // virama.  The original may hold joiners and separators between them.
      std::vector<std::string> clusters(1);
      while (IsConsonantAt(r, j) || (At(r, j) == 0x5F && IsConsonantAt(r, j + 1))) {
        if (At(r, j) == 0x5F)
          clusters.emplace_back();
        else
          clusters.back().push_back(r[j]);
        ++j;
      }
      for (size_t c = 0; c < clusters.size(); ++c) {
        if (c > 0) {
          int separators = 0;
          for (; At(t, i) == 0x5E || At(t, i) == 0x5F; ++i) {
            if (At(t, i) == 0x5F)
              ++separators;
            else
              ++kinds[kJoinerDropped];
          }
          if (separators == 0)
            ++kinds[kSeparatorAdded];
          else
            kinds[kSeparatorDropped] += separators - 1;
        }
        const std::string& back = clusters[c];
        const std::string original = t.substr(i, back.size());
        if (original.size() != back.size()) return false;
        for (unsigned char ch : original)
          if (!tvr::IsConsonantCode(ch)) return false;
        if (original != back) {
          if (!SignsReadBack(original, back)) return false;
          ++kinds[kSignReadAsShared];
        }
        i += back.size();
      }
      if (IsConsonantAt(t, i)) return false;
      continue;
    }
    const unsigned char a = At(t, i);
    if (i < t.size() && j < r.size() && a == At(r, j)) {
      ++i;
      ++j;
      continue;
    }
    // A separator between a dead consonant and a letter must come back.
    if (a == 0x5F && !(i > 0 && IsConsonantAt(t, i - 1) && tvr::IsLetterCode(At(t, i + 1)))) {
      ++kinds[kSeparatorDropped];
      ++i;
      continue;
    }
    // So must the joiner of a chillu (a consonant alone in its run) and of a
    // half-u after a consonant.
    const bool chillu = i > 0 && HasChillu(At(t, i - 1)) && !(i > 1 && IsConsonantAt(t, i - 2));
    const bool halfU = i > 1 && At(t, i - 1) == 0x68 && IsConsonantAt(t, i - 2);
    if (a == 0x5E && !chillu && !halfU) {
      ++kinds[kJoinerDropped];
      ++i;
      continue;
    }
    if (a == 0xFF && At(r, j) == 0x35) {
      const char16_t unit = tvr::ReadEscapeUnit(t.c_str() + i);
      if (unit == 0 || unit > 0xFF) {
        ++kinds[kEscapeAsQuestion];
        i += tvr::kEscapeLength;
        ++j;
        continue;
      }
    }
    return false;
  }
  return true;
}

TEST(AnsiTest, RoundTripClassifierRejectsOtherDifferences) {
  int kinds[kRoundTripKinds] = {};
  EXPECT_TRUE(ExplainRoundTrip(Bytes("7A 90 64"), Bytes("7A 5F 90 64"), kinds));
  EXPECT_TRUE(ExplainRoundTrip(Bytes("7A 95 96 64"), Bytes("7A 96 95 64"), kinds));  // ya + ra: never Malayalam
  EXPECT_FALSE(ExplainRoundTrip(Bytes("58"), Bytes("58 5E"), kinds));  // a stray joiner
  EXPECT_FALSE(ExplainRoundTrip(Bytes("7A 5F 64"), Bytes("7A 64"), kinds));  // the separator lost
  EXPECT_FALSE(ExplainRoundTrip(Bytes("8D 5E"), Bytes("8D"), kinds));  // the chillu lost
  EXPECT_FALSE(ExplainRoundTrip(Bytes("7A 68 5E"), Bytes("7A 68"), kinds));  // the half-u lost
  EXPECT_FALSE(ExplainRoundTrip(Bytes("7A 96 95 64"), Bytes("7A 95 96 64"), kinds));  // the ra misplaced
  EXPECT_FALSE(ExplainRoundTrip(Bytes("7A 97 97 64"), Bytes("7A 96 96 64"), kinds));  // ṟa read as ra
  EXPECT_FALSE(ExplainRoundTrip(Bytes("7A 64"), Bytes("7A 65"), kinds));
}

TEST(AnsiTest, WordListRoundTrip) {
  const std::vector<std::string> words = tvr_test::LoadWordList();
  tvr::CMal_TvrCode_UNICODE unicode;
  CTvrCode_ANSI ansi;
  std::vector<char16_t> utf16;
  std::vector<char> tvr, glyphs, back;
  int identical = 0, explained = 0, unexplained = 0;
  int kinds[kRoundTripKinds] = {}, kindWords[kRoundTripKinds] = {};
  for (const std::string& word : words) {
    const int32_t n = static_cast<int32_t>(word.size());
    utf16.assign(static_cast<size_t>(n) + 1, 0);
    const int32_t units = tvr::platform::Utf8ToUtf16(word.data(), n, utf16.data(), n);
    utf16[static_cast<size_t>(units)] = 0;
    // Room enough: five TvrCode bytes a unit at most, a few glyphs a code.
    const int32_t cap = 8 * (units + 1);
    tvr.assign(static_cast<size_t>(cap), 0);
    glyphs.assign(static_cast<size_t>(cap), 0);
    back.assign(static_cast<size_t>(cap), 0);
    unicode.ToTvrCode(utf16.data(), -1, tvr.data(), cap);
    ansi.FromTvrCode(tvr.data(), -1, glyphs.data(), cap);
    ansi.ToTvrCode(glyphs.data(), -1, back.data(), cap);
    const std::string original(tvr.data()), read(back.data());
    if (original == read) {
      ++identical;
      continue;
    }
    int wordKinds[kRoundTripKinds] = {};
    if (ExplainRoundTrip(original, read, wordKinds)) {
      ++explained;
      for (int k = 0; k < kRoundTripKinds; ++k) {
        kinds[k] += wordKinds[k];
        kindWords[k] += wordKinds[k] > 0;
      }
    } else if (++unexplained <= 20) {
      ADD_FAILURE() << word << "\n  TvrCode   " << Hex(original) << "\n  glyphs    " << Hex(std::string(glyphs.data()))
                    << "\n  read back " << Hex(read);
    }
  }
  std::printf("[ word list ] %zu words: %d identical, %d with described differences, %d other\n", words.size(),
              identical, explained, unexplained);
  for (int k = 0; k < kRoundTripKinds; ++k)
    std::printf("[ word list ]   %s: %d times in %d words\n", kRoundTripKindNames[k], kinds[k], kindWords[k]);
  EXPECT_EQ(unexplained, 0);
  EXPECT_GT(identical, static_cast<int>(words.size() / 2));
}

}  // namespace
