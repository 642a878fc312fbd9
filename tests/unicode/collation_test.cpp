// The collation code: units per code, escapes, order of syllables.
#include "unicode/collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "table_checks.h"
#include "test_util.h"

namespace tvr {
namespace {

using tvr_test::Bytes;
using tvr_test::GuardedBuffer;
using tvr_test::Hex;

// The table is a bijection of single units, each code's unit 0xE800 + code
// but for the vowels e .. au, one below theirs (0x73 has no unit), so the
// units rise with the codes; every pair reaches the map.
TEST(Collation, Table) {
  CTvrCode_CollCode50 c;
  // A pair that failed to reach the map in either direction would make the record count differ
  // from the pair count. The two checks after this one rule out a code or a unit listed twice.
  EXPECT_EQ(c.collationTable.ForwardRecords().size(), tvr_test::ForwardPairs({collation::kCollation}));
  EXPECT_EQ(c.collationTable.ReverseRecords().size(), tvr_test::ReversePairs({collation::kCollation}));
  EXPECT_EQ(tvr_test::RepeatedForwardKeys(c.collationTable), std::vector<std::string>());
  EXPECT_EQ(tvr_test::RepeatedReverseKeys(c.collationTable), std::vector<std::string>());
  // These codes take the unit of the code before: 0x70 gives 0xE86F and 0x74 gives 0xE873. So
  // 0xE872 and 0xE876 belong to no code.
  const unsigned char kOneBelow[] = {0x70, 0x71, 0x72, 0x74, 0x75, 0x76};
  // Zero marks a code with no row in the table; the order check below skips those entries.
  char16_t unitOf[256] = {};
  for (const WordPair& p : collation::kCollation) {
    SCOPED_TRACE(Hex(std::string(p.bytes)));
    ASSERT_EQ(std::char_traits<char>::length(p.bytes), 1u);
    ASSERT_EQ(std::char_traits<char16_t>::length(p.text), 1u);
    const unsigned char code = static_cast<unsigned char>(p.bytes[0]);
    const bool below = std::find(std::begin(kOneBelow), std::end(kOneBelow), code) != std::end(kOneBelow);
    EXPECT_EQ(p.text[0], 0xE800 + code - (below ? 1 : 0));
    unitOf[code] = p.text[0];
  }
  EXPECT_EQ(unitOf[0x73], 0);
  char16_t last = 0;
  // Walks in code order and requires a strict rise, so comparing units ranks two codes as their
  // byte values do.
  for (char16_t unit : unitOf)
    if (unit != 0) {
      EXPECT_GT(unit, last);
      last = unit;
    }
  // Every code the Unicode converter reads has a unit.
  EXPECT_EQ(tvr_test::CodesWithoutRow([&c](const char* k) { return c.collationTable.FindForward(k); }),
            std::vector<std::string>());
}

// Converts up to the terminator (length -1). The result holds at most 63 units, and a longer text
// would be cut, so this is for short samples only.
std::u16string Coll(const CTvrCode_CollCode& c, const std::string& t) {
  char16_t out[64];
  c.FromTvrCode(t.c_str(), -1, out, 64);
  return out;
}

TEST(Collation, CodesToUnits) {
  CTvrCode_CollCode50 c;
  EXPECT_EQ(Coll(c, Bytes("7A 64")), u"\xE87A\xE864");
  EXPECT_EQ(Coll(c, Bytes("70 71 72 74 75 76")), u"\xE86F\xE870\xE871\xE873\xE874\xE875");
  EXPECT_EQ(Coll(c, Bytes("20 43 4A 53 58 5F 6B A1 AB B1")),
            u"\xE820\xE843\xE84A\xE853\xE858\xE85F\xE86B\xE8A1\xE8AB\xE8B1");
  // An escape, 0xFF and four hexadecimal digits, becomes the one unit it names: 0x0041 is "A".
  EXPECT_EQ(Coll(c, Bytes("FF 30 30 34 31")), u"A");
  EXPECT_EQ(Coll(c, Bytes("42 AA 6C 73 8E 09")), u"\x0009");  // no collation unit; tab kept
}

TEST(Collation, UnitsToCodes) {
  CTvrCode_CollCode50 c;
  char out[64];
  c.ToTvrCode(u"\xE870\xE86F\xE87A\xE864\x0009", -1, out, sizeof out);
  EXPECT_EQ(Hex(out), "71 70 7A 64 09");
  // Units of the page that no code owns come back as five-byte escapes. The expected literal is
  // split because "\xFF" would otherwise take the following E as another hexadecimal digit.
  c.ToTvrCode(u"\xE872\xE876", -1, out, sizeof out);
  EXPECT_EQ(std::string(out), "\xFF" "E872" "\xFF" "E876");
}

TEST(Collation, SyllableOrder) {
  CTvrCode_CollCode50 c;
  const std::u16string ka = Coll(c, Bytes("7A 64")), kaa = Coll(c, Bytes("7A 65")), kka = Coll(c, Bytes("7A 7A 64"));
  // The first units are equal, so the second decides: 0xE864 is below 0xE865. In the next check
  // 0xE865 is below 0xE87A, which puts a consonant with a vowel before a doubled consonant.
  EXPECT_LT(ka, kaa);
  EXPECT_LT(kaa, kka);
}

TEST(Collation, CapacityCut) {
  CTvrCode_CollCode50 c;
  // Room for one unit and the terminator, so one code is consumed.
  GuardedBuffer<char16_t> out(2);
  const std::string t = Bytes("7A 64 7A");
  EXPECT_EQ(c.FromTvrCode(t.c_str(), -1, out.data(), out.capacity()), 1);
  EXPECT_TRUE(out.Check());
  // The first unit takes one byte, but "A" needs a five-byte escape. With the terminator that
  // makes seven bytes, so the escape is left out whole and one unit is consumed.
  GuardedBuffer<char> bytes(5);
  EXPECT_EQ(c.ToTvrCode(u"\xE87A" "A", -1, bytes.data(), bytes.capacity()), 1);
  EXPECT_TRUE(bytes.Check());
}

// The whole-text loops write runs of codes (and of the page's units) a unit
// per code without a step each; they give what the steps alone give, on
// every text of two codes or units and random ones at every capacity, and
// write nothing past the capacity.
TEST(Collation, RunsEqualTheSteps) {
  CTvrCode_CollCode50 c;
  std::vector<std::string> codes;
  for (int a = 1; a < 256; ++a)
    for (int b = 0; b < 256; b += (b < 0x20 || b > 0xF0) ? 1 : 5) codes.push_back({static_cast<char>(a), static_cast<char>(b)});
  std::vector<std::u16string> units;
  for (int a = 0; a < 256; ++a)
    for (char16_t b : {0x0000, 0x0009, 0x0041, 0xE820, 0xE87A, 0xE864, 0xE872, 0xE8FF})
      units.push_back({static_cast<char16_t>(0xE800 + a), b});
  // The fixed seed makes a failing text come up again on the next run. The shift drops the low
  // bits, which repeat quickly in this kind of generator.
  uint32_t seed = 20261224;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  // Mixes codes that have a unit, codes that have none, controls, and 0xFF with digits, so that
  // whole and broken escapes can both turn up.
  const char kCodes[] = {'\x7A', '\x64', '\x20', '\x73', '\x42', '\x0A', '\x09', '\xFF', '\x30', '\x41', '\xAA'};
  const char16_t kUnits[] = {0xE87A, 0xE864, 0xE820, 0xE872, 0x0041, 0x000A, 0x0009, 0xE8FF, 0x0D15};
  for (int t = 0; t < 300; ++t) {
    std::string s;
    std::u16string u;
    for (int i = 0, n = 1 + t % 50; i < n; ++i) {
      s.push_back(kCodes[next() % sizeof kCodes]);
      u.push_back(kUnits[next() % (sizeof kUnits / sizeof kUnits[0])]);
    }
    codes.push_back(s);
    units.push_back(u);
  }
  int failures = 0;
  // The longest random text has 50 units, so the largest capacity below is 5 * 50 + 2 = 252 and
  // the guard element at that index stays inside the array.
  char16_t got16[256], want16[256];
  for (const std::string& in : codes)
    for (int32_t capacity = 0; capacity <= static_cast<int32_t>(in.size()) + 2; ++capacity) {
      // The filler shows what was written: the element at the capacity must keep it, and with
      // capacity 0 not even a terminator may appear.
      std::fill(std::begin(got16), std::end(got16), 0x5555);
      std::fill(std::begin(want16), std::end(want16), 0x5555);
      const int32_t g = c.FromTvrCode(in.c_str(), -1, got16, capacity);
      const int32_t w = RunSteps(in.c_str(), -1, want16, capacity,
                                 [&c](const char* at, Piece<char16_t>& p) { return c.WriteStep(at, p); });
      // Compares up to the terminator only; what a run leaves behind it, within the capacity, does
      // not count as a difference.
      const bool same = capacity == 0 ? got16[0] == 0x5555 : std::u16string(got16) == std::u16string(want16);
      if ((g != w || !same || got16[capacity] != 0x5555) && ++failures <= 10)
        ADD_FAILURE() << Hex(in) << " capacity " << capacity;
    }
  char got[256], want[256];
  for (const std::u16string& in : units)
    for (int32_t capacity = 0; capacity <= static_cast<int32_t>(5 * in.size()) + 2; ++capacity) {
      std::memset(got, 0x55, sizeof got);
      std::memset(want, 0x55, sizeof want);
      const int32_t g = c.ToTvrCode(in.c_str(), -1, got, capacity);
      const int32_t w = RunSteps(in.c_str(), -1, want, capacity,
                                 [&c](const char16_t* at, Piece<char>& p) { return c.ReadStep(at, p); });
      const bool same = capacity == 0 ? got[0] == 0x55 : std::string(got) == std::string(want);
      if ((g != w || !same || got[capacity] != 0x55) && ++failures <= 10)
        ADD_FAILURE() << Hex(in) << " capacity " << capacity;
    }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace tvr
