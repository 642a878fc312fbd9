// Phonetic keyboard: consonant and vowel keys, the virama key, held-back
// dead consonants, the ra-prefix key of the generic reader, escapes,
// dropped keys, control runs, capacity cuts and the tables.
#include "translit/tvrkbd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table_checks.h"
#include "test_util.h"
#include "translit/convert_helpers.h"

namespace {

using tvr_test::Bytes;
using tvr_test::Hex;
using tvr_test::RunConversion;

// The Malayalam keys with the generic reader's ra-prefix key left on.
class RaPrefixKbd : public tvr::CMal_TvrKbd_TvrCode {
 public:
  RaPrefixKbd() { raPrefixKey_ = true; }
};

tvr::CMal_TvrKbd_TvrCode& Malayalam() {
  static tvr::CMal_TvrKbd_TvrCode converter;
  return converter;
}

template <class Kbd>
auto ConvertWith(Kbd& kbd) {
  return [&kbd](const char* in, int32_t n, char* out, int32_t cap) { return kbd.ToTvrCode(in, n, out, cap); };
}

tvr_test::Converted Type(const std::string& keys, int32_t capacity = -1) {
  return RunConversion(ConvertWith(Malayalam()), keys, capacity);
}

struct Case {
  std::string keys;
  const char* tvrcode;
};

TEST(TvrKbdTest, Cases) {
  const std::vector<Case> cases = {
      {"malayALaM", "94 64 99 64 95 65 9A 64 58"},
      // A consonant key gives the consonant with its inherent a; a vowel key
      // after it replaces the a; "f" takes it away.
      {"k", "7A 64"},
      {"ki", "7A 66"},
      {"kf", "7A"},
      {"kfk", "7A 7A 64"},
      {"kff", "7A 5F"},
      {"kfa", "7A 5F 64"},
      {"kffa", "7A 5F 64"},
      {"kfka", "7A 7A 64"},
      {"kfkfkfkfka", "7A 7A 7A 7A 7A 64"},
      {"kfkfkfkfkfka", "7A 7A 7A 7A 7A 7A 64"},
      {"kfkfkfkf", "7A 7A 7A 7A"},
      {"kfkfkfkfkf", "7A 7A 7A 7A 7A"},
      {"kfM", "7A 58"},
      {"aikf", "64 66 7A"},
      {"n&", "8D 5E"},
      {"k^", "7A 5F"},
      {"kf^a", "7A 5F 64"},
      {"kfn&", "7A 8D 5E"},
      // Two-key sequences win over their first key.
      {"kRx", "7A 6B"},
      {"kR", "7A 6A"},
      {"Rx", "6B"},
      {"rxa", "97 64"},
      {"<", "97 64"},
      {">", "9B 64"},
      {"Lxu", "9B 68"},
      {"~~~", "40 40"},
      // Every vowel, consonant and symbol key.
      {"aAiIuURRxeEYoOV", "64 65 66 67 68 69 6A 6B 70 71 72 74 75 76"},
      {"kfKfgfGfZfcfCfjfJfzfqfQfwfWfNftfTfdfDfnf",
       "7A 7B 7C 7D 7E 7F 80 81 82 83 84 85 86 87 88 89 8A 8B 8C 8D"},
      {"pfPfbfBfmfyfrfrxflfvfSfXfsfhfLfLxf", "90 91 92 93 94 95 96 97 99 9D 9E 9F A0 A1 9A 9B"},
      {"MH^&@", "58 59 5F 5E 43"},
      {" !\"$%'()*+,-./", "20 21 22 24 25 27 28 29 2A 2B 2C 2D 2E 2F"},
      {":;=?[\\]_`{|}~", "30 31 33 35 37 38 39 3B 3C 3D 3E 3F 40"},
      {"0123456789", "4A 4B 4C 4D 4E 4F 50 51 52 53"},
      // Escapes.
      {"#0D4E;", "FF 30 44 34 45"},
      {"#d4e;", "FF 30 44 34 45"},
      {"k#41;", "7A 64 FF 30 30 34 31"},
      {"kf#41;", "7A FF 30 30 34 31"},
      {"#", "23"},
      {"#;", ""},
      {"#0;", ""},
      {"#12345;", "23 4B 4C 4D 4E 4F 31"},
      // Keys with no pair, letters of other keys' second place and bytes
      // from 0x80 up are dropped.
      {"f", ""},
      {"F", ""},
      {"x", ""},
      {"fFx\x80\xFF\xC3\xA9", ""},
      {"kFa", "7A 64 64"},
      {"kfsaF", "7A A0 64"},
      // Control characters pass unchanged, also after held-back consonants.
      {"a\tka\r\n", "64 09 7A 64 0D 0A"},
      {"kf\tka", "7A 09 7A 64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("keys '" + c.keys + "'");
    const tvr_test::Converted out = Type(c.keys);
    EXPECT_EQ(Hex(Bytes(c.tvrcode)), Hex(out.text));
    EXPECT_EQ(static_cast<int32_t>(c.keys.size()), out.consumed);
  }
}

// "F" after a cluster puts ra in front of it, held-back consonants
// included; the Malayalam keyboard turns this off.
TEST(TvrKbdTest, RaPrefixKey) {
  EXPECT_FALSE(Malayalam().IsRaPrefixKeyEnabled());
  RaPrefixKbd kbd;
  const Case cases[] = {
      {"kfsaF", "96 7A A0 64"},
      {"kF", "96 7A 64"},
      {"kiF", "96 7A 66"},
      {"kfF", "96 7A"},
      {"kfsfFa", "96 7A A0 64"},
      {"kfsfF", "96 7A A0"},
      {"aF", "64"},
      {"kfkaFk", "96 7A 7A 64 7A 64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("keys '" + c.keys + "'");
    const tvr_test::Converted out = RunConversion(ConvertWith(kbd), c.keys);
    EXPECT_EQ(Hex(Bytes(c.tvrcode)), Hex(out.text));
    EXPECT_EQ(static_cast<int32_t>(c.keys.size()), out.consumed);
  }
}

TEST(TvrKbdTest, ControlRunsAreCopiedInStepsOf31) {
  const std::string run(40, '\t');
  const tvr_test::Converted cut = Type(run, 35);
  EXPECT_EQ(std::string(31, '\t'), cut.text);
  EXPECT_EQ(31, cut.consumed);
  EXPECT_EQ(run, Type(run, 41).text);
}

// Held-back consonants and a control run share one piece of at most 31
// bytes: the run is split so that none is lost and nothing overflows.
TEST(TvrKbdTest, ControlRunAfterHeldBackConsonants) {
  const std::string keys = "kfkfkfkf" + std::string(31, '\n');
  const std::string expected = Bytes("7A 7A 7A 7A") + std::string(31, '\n');
  EXPECT_EQ(Hex(expected), Hex(Type(keys).text));
  // The first piece is the four consonants and 27 line feeds.
  const tvr_test::Converted cut = Type(keys, 34);
  EXPECT_EQ(Hex(expected.substr(0, 31)), Hex(cut.text));
  EXPECT_EQ(8 + 27, cut.consumed);
  tvr_test::CheckEveryCapacity(ConvertWith(Malayalam()), keys, /*heldBack=*/true);
}

TEST(TvrKbdTest, CapacityCuts) {
  const tvr_test::Converted kak = Type("kak", 3);
  EXPECT_EQ(Hex(Bytes("7A 64")), Hex(kak.text));
  EXPECT_EQ(2, kak.consumed);
  // Held-back consonants joined to a piece that does not fit are lost with
  // it; those still held at the end are written only if they fit.
  const tvr_test::Converted joined = Type("kfkfka", 4);
  EXPECT_EQ("", joined.text);
  EXPECT_EQ(4, joined.consumed);
  const tvr_test::Converted atEnd = Type("kakfkf", 4);
  EXPECT_EQ(Hex(Bytes("7A 64")), Hex(atEnd.text));
  EXPECT_EQ(6, atEnd.consumed);
  EXPECT_EQ(Hex(Bytes("7A 64 7A 7A")), Hex(Type("kakfkf", 5).text));
  tvr_test::CheckEveryCapacity(ConvertWith(Malayalam()), "malayALaM kfkfkfkfkfka #0D4E;\tnf&kRx", /*heldBack=*/true);
}

// A "#" looks only a few keys ahead for its ";": many "#" convert in linear
// time.
TEST(TvrKbdTest, ManyHashSignsConvertInLinearTime) {
  const int32_t n = 100000;
  const tvr_test::Converted out = Type(std::string(n, '#') + ";", 2 * n);
  EXPECT_EQ(std::string(n - 5, '\x23'), out.text);
  EXPECT_EQ(n + 1, out.consumed);
}

TEST(TvrKbdTest, Tables) {
  tvr::CTvrKbd_TvrCode generic;
  EXPECT_TRUE(generic.IsRaPrefixKeyEnabled());
  EXPECT_EQ(0u, generic.Vowels().ForwardRecords().size());
  EXPECT_EQ(0u, generic.Consonants().ForwardRecords().size());
  EXPECT_EQ(0u, generic.Symbols().ForwardRecords().size());
  EXPECT_EQ("\t", RunConversion(ConvertWith(generic), "ka\t").text);

  const tvr::CMal_TvrKbd_TvrCode& kbd = Malayalam();
  // Every key reaches its map, and no key sequence is listed twice in a map
  // or across the three, so the keys read one way.
  const tvr::CByte2ByteMap* maps[] = {&kbd.Vowels(), &kbd.Consonants(), &kbd.Symbols()};
  const tvr_test::Tables<tvr::BytePair> tables[] = {
      {tvr::tvrkbd::kVowels}, {tvr::tvrkbd::kConsonants}, {tvr::tvrkbd::kSymbols, tvr::kDigitsByAscii}};
  tvr::CByte2ByteMap all;
  for (int t = 0; t < 3; ++t) {
    EXPECT_EQ(maps[t]->ForwardRecords().size(), tvr_test::ForwardPairs(tables[t])) << "table " << t;
    for (const tvr::TableView<tvr::BytePair>& pairs : tables[t]) all.AddPairs(pairs);
  }
  EXPECT_EQ(tvr_test::RepeatedForwardKeys(all), std::vector<std::string>());
  // Longest key first.
  EXPECT_STREQ("Rx", kbd.Vowels().ForwardRecords().front().key);
  EXPECT_EQ(2, kbd.Consonants().ForwardRecords()[1].keyLength);
  EXPECT_STREQ("~~", kbd.Symbols().ForwardRecords().front().key);
}

}  // namespace
