// TvrCompare: collation order across formats, both argument orders, the
// names that cannot be compared, messages, and the byte order of the
// comparison.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"
#include "tvr_koriva.h"

namespace {

using tvr_test::Bytes;

// A text in one format, kept as the bytes or units the library takes.
struct Text {
  const char* format;
  bool utf16;
  std::string bytes;
  std::u16string units;
  const void* data() const { return utf16 ? static_cast<const void*>(units.c_str()) : bytes.c_str(); }
};

Text U(const char16_t* s) { return {"UNICODE", true, "", s}; }
Text T(const char* hex) { return {"TVRCODE", false, Bytes(hex), u""}; }
Text B(const char* format, const char* s) { return {format, false, s, u""}; }

int32_t Cmp(const Text& a, const Text& b) { return TvrCompare(a.data(), a.format, b.data(), b.format); }

// The same word in every comparable format compares equal to its Unicode
// form, in both orders.
TEST(Compare, SameWordAcrossFormats) {
  const Text keralam = U(u"\x0D15\x0D47\x0D30\x0D33\x0D02");
  std::vector<Text> forms = {
      T("7A 71 96 64 9A 64 58"),
      B("UTF-8", "\xE0\xB4\x95\xE0\xB5\x87\xE0\xB4\xB0\xE0\xB4\xB3\xE0\xB4\x82"),
      {"COLLCODE", true, "", u"\xE87A\xE870\xE896\xE864\xE89A\xE864\xE858"},
  };
  for (const Text& f : forms) {
    EXPECT_EQ(Cmp(keralam, f), 0) << f.format;
    EXPECT_EQ(Cmp(f, keralam), 0) << f.format;
  }
}

TEST(Compare, CollationOrder) {
  const Text ka = U(u"\x0D15"), kaa = U(u"\x0D15\x0D3E"), kka = U(u"\x0D15\x0D4D\x0D15");
  EXPECT_EQ(Cmp(ka, kaa), -1);
  EXPECT_EQ(Cmp(kaa, kka), -1);
  EXPECT_EQ(Cmp(ka, kka), -1);
  EXPECT_EQ(Cmp(kka, ka), 1);
  // A prefix sorts first; empty texts are equal and sort before anything.
  EXPECT_EQ(Cmp(ka, U(u"\x0D15\x0D15")), -1);
  EXPECT_EQ(Cmp(U(u"\x0D15\x0D15"), ka), 1);
  EXPECT_EQ(Cmp(U(u""), T("")), 0);
  EXPECT_EQ(Cmp(U(u""), ka), -1);
  // Vowels sort before consonants, digits before vowels.
  EXPECT_EQ(Cmp(U(u"\x0D05"), ka), -1);
  EXPECT_EQ(Cmp(U(u"\x0D67"), U(u"\x0D05")), -1);
}

// Units outside the collation range compare low byte first: U+0141 has the
// low byte 0x41 and sorts before U+0042, whose low byte is 0x42.
TEST(Compare, LowByteFirst) {
  EXPECT_EQ(Cmp(U(u"\x0141"), U(u"\x0042")), -1);
  EXPECT_EQ(Cmp(U(u"\x0042"), U(u"\x0141")), 1);
}

TEST(Compare, NamesAndMessages) {
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(TvrCompare(u"\x0D15", "unicode", "\x7A\x64", "tvrcode"), 0);
  EXPECT_EQ(TvrCompare(u"\x0D15", "UNICODE", "k", "TVRKBD"), -1);
  EXPECT_EQ(TvrCompare("k", "INSCRIPT", u"\x0D15", "UNICODE"), -1);
  EXPECT_EQ(TvrCompare("k", "ISO15919_UTF_8", "k", "ISO15919_UTF_8"), -1);
  EXPECT_EQ(TvrCompare("k", "BRAILLE", u"\x0D15", "UNICODE"), -1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(TvrCompare(u"\x0D15", "XYZ", u"\x0D15", "ABC"), -1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), tvr_test::AsCaptured("Invalid data format.\r\n"));
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(TvrCompare(u"\x0D15", "UNICODE", u"\x0D15", "ABC"), -1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), tvr_test::AsCaptured("Invalid data format.\r\n"));
  EXPECT_EQ(TvrCompare(nullptr, "UNICODE", u"\x0D15", "UNICODE"), -1);
}

// Romanized operands pass the normaliser, as in a conversion: ṉa is na, not
// a vowel whose consonant vanished; the nukta of qa is folded away.
TEST(Compare, RomanizedOperandsAreNormalised) {
  EXPECT_EQ(TvrCompare(u"\x1E49" u"a", "ISO15919", u"\x0D05", "UNICODE"), 1);
  EXPECT_EQ(TvrCompare(u"\x1E49" u"a", "ISO15919", u"\x0D28", "UNICODE"), 0);
  EXPECT_EQ(TvrCompare(u"\x0D15", "UNICODE", u"q" u"a", "ISO15919"), 0);
  EXPECT_EQ(TvrCompare("\xBC", "ISO15919_ANSI", u"\x0D60", "UNICODE"), 0);
  EXPECT_EQ(TvrCompare(u"k\x0113ra\x1E37" u"a\x1E41", "ISO15919", u"\x0D15\x0D47\x0D30\x0D33\x0D02", "UNICODE"), 0);
}

TEST(Compare, CollCodeFromConvertEqualsItsSource) {
  const char16_t word[] = u"\x0D2E\x0D32\x0D2F\x0D3E\x0D33\x0D02";
  char16_t coll[64];
  TvrConvert(word, "UNICODE", coll, "COLLCODE", 64);
  EXPECT_EQ(TvrCompare(coll, "COLLCODE", word, "UNICODE"), 0);
}

TEST(Compare, LongTextsGrowTheWorkspace) {
  std::u16string a(30000, u'\x0D15'), b = a;
  b.back() = u'\x0D16';
  EXPECT_EQ(TvrCompare(a.c_str(), "UNICODE", b.c_str(), "UNICODE"), -1);
  EXPECT_EQ(TvrCompare(b.c_str(), "UNICODE", a.c_str(), "UNICODE"), 1);
}

}  // namespace
