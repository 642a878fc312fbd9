// INSCRIPT keyboard: consonant, vowel-sign and virama keys, the two ra keys,
// the nukta key, the language rules, dropped keys, control runs, capacity
// cuts and the tables.  The TvrCode checked is the reader's own, before the
// normaliser.
#include "translit/inscript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/options.h"
#include "service/property_store.h"
#include "table_checks.h"
#include "test_util.h"
#include "translit/convert_helpers.h"

namespace {

using tvr_test::Bytes;
using tvr_test::Hex;
using tvr_test::RunConversion;

tvr::CInscript_TvrCode& Filled() {
  static tvr::CInscript_TvrCode converter = [] {
    tvr::CInscript_TvrCode c;
    c.Fill();
    return c;
  }();
  return converter;
}

auto ConvertWith(const tvr::CInscript_TvrCode& c, tvr::InscriptLanguage language = tvr::InscriptLanguage::Malayalam) {
  return [&c, language](const char* in, int32_t n, char* out, int32_t cap) {
    return c.ToTvrCode(in, n, out, cap, language);
  };
}

// The language TVR_KEY_LANGUAGE set in `store` gives.
tvr::InscriptLanguage LanguageOf(const tvr::PropertyStore& store) { return tvr::OptionsFromStore(store).language; }

// Keys typed with TVR_KEY_LANGUAGE set to `language` (nullptr: not set).
tvr_test::Converted Type(const std::string& keys, const char* language = nullptr, int32_t capacity = -1) {
  tvr::PropertyStore store;
  if (language != nullptr) store.Set(tvr::kKeyLanguage, language);
  return RunConversion(ConvertWith(Filled(), LanguageOf(store)), keys, capacity);
}

struct Case {
  const char* language;
  std::string keys;
  const char* tvrcode;
};

TEST(InscriptTest, Cases) {
  const std::vector<Case> cases = {
      {nullptr, "cn/eNx", "94 64 99 64 95 65 9A 64 58"},
      // A consonant key gives the consonant with its inherent a; a vowel key
      // after it gives the vowel sign; "d" is the virama.
      {nullptr, "k", "7A 64"},
      {nullptr, "ke", "7A 65"},
      {nullptr, "kd", "7A"},
      {nullptr, "kdk", "7A 7A 64"},
      {nullptr, "kdd", "7A 5F"},
      {nullptr, "kdde", "7A 5F 65"},
      {nullptr, "kde", "7A 5F 65"},
      {nullptr, "kdE", "7A 5F 65"},
      {nullptr, "kD", "7A 64"},
      {nullptr, "kE", "7A 64 65"},
      {nullptr, "e", "65"},
      {nullptr, "ee", "65 65"},
      // Ra: "$" without its vowel before a cluster, "#" after a consonant.
      {nullptr, "$k", "96 7A 64"},
      {nullptr, "$e", "96 65"},
      {nullptr, "$", "96"},
      {nullptr, "$d", "96"},
      {nullptr, "k#", "7A 96 64"},
      {nullptr, "k#e", "7A 96 65"},
      {nullptr, "#", "96 64"},
      {nullptr, "k$", "7A 64 96"},
      // Two-letter values and the nukta key.
      {nullptr, "%", "81 83 64"},
      {nullptr, "%e", "81 83 65"},
      {nullptr, "k]", "7A AA 64"},
      {nullptr, "k]e", "7A AA 65"},
      {nullptr, "?", "95 AA 64"},
      {nullptr, "v]j]N]", "8E 64 97 64 9B 64"},
      {nullptr, "K]i];]p][]{]H]/]", "7B AA 64 7C AA 64 7F AA 64 81 AA 64 86 AA 64 87 AA 64 91 AA 64 95 AA 64"},
      {nullptr, "+]=]k=]", "6B 6B 7A 6B"},
      {nullptr, "k=", "7A 6A"},
      {nullptr, ">]X]>X", "41 42 3E 57"},
      // Vowels with no Malayalam letter, kept for the normaliser.
      {nullptr, "@", "6F"},
      {nullptr, "k@", "7A 6F"},
      {nullptr, "!|\\k\\", "6F 73 73 7A 73"},
      {nullptr, "k^", "7A 5F"},
      {nullptr, "k&", "7A 5E"},
      // Every key.
      {nullptr, "DEFRG", "64 65 66 67 68"},
      {nullptr, "T+ZSW~AQ", "69 6A 70 71 72 74 75 76"},
      {nullptr, "kfkrkgktkzkskwk`kakq", "7A 66 7A 67 7A 68 7A 69 7A 70 7A 71 7A 72 7A 74 7A 75 7A 76"},
      {nullptr, "kdKdidIdUd;d:dpdPd}d'd\"d[d{dCdldLdodOdvd",
       "7A 7B 7C 7D 7E 7F 80 81 82 83 84 85 86 87 88 89 8A 8B 8C 8D"},
      {nullptr, "hdHdydYdcd/djdJdndNdBdbdMd<dmdudVd", "90 91 92 93 94 95 96 97 99 9A 9B 9D 9E 9F A0 A1 8E"},
      {nullptr, "x_^&* .,-()", "58 59 5F 5E 43 20 2E 2C 2D 28 29"},
      {nullptr, "0123456789", "4A 4B 4C 4D 4E 4F 50 51 52 53"},
      // No escape: "#" is a consonant key.
      {nullptr, "#0D4E;", "96 64 4A 64 4E 65 7F 64"},
      // Keys that are no keys ("d" and "]" alone) and bytes from 0x80 up are
      // dropped.
      {nullptr, "d]\x80\xFF\xC3\xA9", ""},
      {nullptr, "k\x80", "7A 64"},
      {nullptr, "a\tk\r\n", "75 09 7A 64 0D 0A"},
      // Language rules, the value compared without regard to case.
      {nullptr, "b", "9D 64"},
      {"BENGALI", "b", "92 64"},
      {"bengali", "bekbd", "92 65 7A 64 92"},
      {"BENGALI", "j!", "96 64 6F"},
      {"ASSAMESE", "j", "DD 64"},
      {"ASSAMESE", "#", "DD 64"},
      {"Assamese", "$kk#", "DD 7A 64 7A DD 64"},
      {"ASSAMESE", "bJj]", "9D 64 97 64 97 64"},
      {"marathi", "!", "6E"},
      {"MARATHI", "k@", "7A 6E"},
      {"Marathi", "@kd@", "6E 7A 5F 6E"},
      {"MARATHI", "bj", "9D 64 96 64"},
      {"MALAYALAM", "b!j", "9D 64 6F 96 64"},
      {"", "b@", "9D 6F"},
      {"MARATHI ", "!", "6F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("keys '") + c.keys + "', language " + (c.language ? c.language : "unset"));
    const tvr_test::Converted out = Type(c.keys, c.language);
    EXPECT_EQ(Hex(Bytes(c.tvrcode)), Hex(out.text));
    EXPECT_EQ(static_cast<int32_t>(c.keys.size()), out.consumed);
  }
}

// The store's value is read without regard to case, and a change applies to
// the next conversion of the same converter.
TEST(InscriptTest, LanguageFollowsTheStore) {
  tvr::PropertyStore store;
  const tvr::CInscript_TvrCode& c = Filled();
  EXPECT_EQ(Hex(Bytes("9D 64")), Hex(RunConversion(ConvertWith(c, LanguageOf(store)), "b").text));
  store.Set(tvr::kKeyLanguage, "Bengali");
  EXPECT_EQ(Hex(Bytes("92 64")), Hex(RunConversion(ConvertWith(c, LanguageOf(store)), "b").text));
  store.Set(tvr::kKeyLanguage, "ASSAMESE");
  EXPECT_EQ(Hex(Bytes("9D 64 DD 64")), Hex(RunConversion(ConvertWith(c, LanguageOf(store)), "bj").text));
  store.Set(tvr::kKeyLanguage, "");
  EXPECT_EQ(Hex(Bytes("9D 64 96 64")), Hex(RunConversion(ConvertWith(c, LanguageOf(store)), "bj").text));
}

TEST(InscriptTest, ControlRunsAreCopiedInStepsOf31) {
  const std::string run(40, '\r');
  const tvr_test::Converted cut = Type(run, nullptr, 35);
  EXPECT_EQ(std::string(31, '\r'), cut.text);
  EXPECT_EQ(31, cut.consumed);
  EXPECT_EQ(run, Type(run, nullptr, 41).text);
}

TEST(InscriptTest, CapacityCuts) {
  const tvr_test::Converted cut = Type("kk]", nullptr, 4);
  EXPECT_EQ(Hex(Bytes("7A 64")), Hex(cut.text));
  EXPECT_EQ(1, cut.consumed);
  tvr_test::CheckEveryCapacity(ConvertWith(Filled()), "cn/eNx kdk %e $k#e k]\t?x 1");
}

TEST(InscriptTest, TablesAreFilledAtInitialisation) {
  tvr::CInscript_TvrCode c;
  EXPECT_EQ(0u, c.Consonants().ForwardRecords().size());
  EXPECT_EQ("\t", RunConversion(ConvertWith(c), "k\t").text);
  c.Fill();
  c.Fill();
  // Every key reaches its map, and no map lists a key twice.  (A key may
  // stand in two maps: a vowel key gives the sign after a consonant and the
  // vowel elsewhere.)
  const tvr::CByte2ByteMap* maps[] = {&c.IndependentVowels(), &c.VowelSigns(), &c.Consonants(), &c.Symbols()};
  const tvr_test::Tables<tvr::BytePair> tables[] = {{tvr::inscript::kIndependentVowels},
                                                    {tvr::inscript::kVowelSigns},
                                                    {tvr::inscript::kConsonants},
                                                    {tvr::inscript::kSymbols, tvr::kDigitsByAscii}};
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(maps[t]->ForwardRecords().size(), tvr_test::ForwardPairs(tables[t])) << "table " << t;
    EXPECT_EQ(tvr_test::RepeatedForwardKeys(*maps[t]), std::vector<std::string>()) << "table " << t;
  }
  EXPECT_EQ(Hex(Bytes("7A 64 09")), Hex(RunConversion(ConvertWith(c), "k\t").text));
  // Longest key first: the nukta forms before the keys alone.
  for (const tvr::CByte2ByteMap* t : {&c.IndependentVowels(), &c.VowelSigns(), &c.Consonants(), &c.Symbols()})
    EXPECT_EQ(2, t->ForwardRecords().front().keyLength);
  char value[64];
  EXPECT_EQ(2, c.Consonants().LookupForward("k]", value));
  EXPECT_EQ(Bytes("7A AA"), value);
  EXPECT_EQ(1, c.Consonants().LookupForward("?", value));
  EXPECT_EQ(Bytes("95 AA"), value);
}

}  // namespace
