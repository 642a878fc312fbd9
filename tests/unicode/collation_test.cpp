// The collation code: units per code, escapes, order of syllables.
#include "unicode/collation.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  EXPECT_EQ(c.collationTable.ForwardRecords().size(), tvr_test::ForwardPairs({collation::kCollation}));
  EXPECT_EQ(c.collationTable.ReverseRecords().size(), tvr_test::ReversePairs({collation::kCollation}));
  EXPECT_EQ(tvr_test::RepeatedForwardKeys(c.collationTable), std::vector<std::string>());
  EXPECT_EQ(tvr_test::RepeatedReverseKeys(c.collationTable), std::vector<std::string>());
  const unsigned char kOneBelow[] = {0x70, 0x71, 0x72, 0x74, 0x75, 0x76};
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
  for (char16_t unit : unitOf)
    if (unit != 0) {
      EXPECT_GT(unit, last);
      last = unit;
    }
  // Every code the Unicode converter reads has a unit.
  EXPECT_EQ(tvr_test::CodesWithoutRow([&c](const char* k) { return c.collationTable.FindForward(k); }),
            std::vector<std::string>());
}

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
  EXPECT_EQ(Coll(c, Bytes("FF 30 30 34 31")), u"A");
  EXPECT_EQ(Coll(c, Bytes("42 AA 6C 73 8E 09")), u"\x0009");  // no collation unit; tab kept
}

TEST(Collation, UnitsToCodes) {
  CTvrCode_CollCode50 c;
  char out[64];
  c.ToTvrCode(u"\xE870\xE86F\xE87A\xE864\x0009", -1, out, sizeof out);
  EXPECT_EQ(Hex(out), "71 70 7A 64 09");
  c.ToTvrCode(u"\xE872\xE876", -1, out, sizeof out);
  EXPECT_EQ(std::string(out), "\xFF" "E872" "\xFF" "E876");
}

TEST(Collation, SyllableOrder) {
  CTvrCode_CollCode50 c;
  const std::u16string ka = Coll(c, Bytes("7A 64")), kaa = Coll(c, Bytes("7A 65")), kka = Coll(c, Bytes("7A 7A 64"));
  EXPECT_LT(ka, kaa);
  EXPECT_LT(kaa, kka);
}

TEST(Collation, CapacityCut) {
  CTvrCode_CollCode50 c;
  GuardedBuffer<char16_t> out(2);
  const std::string t = Bytes("7A 64 7A");
  EXPECT_EQ(c.FromTvrCode(t.c_str(), -1, out.data(), out.capacity()), 1);
  EXPECT_TRUE(out.Check());
  GuardedBuffer<char> bytes(5);
  EXPECT_EQ(c.ToTvrCode(u"\xE87A" "A", -1, bytes.data(), bytes.capacity()), 1);
  EXPECT_TRUE(bytes.Check());
}

}  // namespace
}  // namespace tvr
