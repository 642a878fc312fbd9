// The full lower-case mapping that the ISO 15919 reader applies to its
// input: known mappings (one unit, two units, beyond the BMP), characters
// left alone, and properties over the whole BMP.
#include "translit/unicode_lower.h"

#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace tvr {
namespace {

using tvr_test::Hex;

std::u16string Lower(const std::u16string& s) {
  std::u16string out(static_cast<size_t>(LowerCasedLength(s.c_str(), static_cast<int32_t>(s.size()))), u'\0');
  const int32_t n = LowerCaseUtf16(s.c_str(), static_cast<int32_t>(s.size()), &out[0]);
  EXPECT_EQ(n, static_cast<int32_t>(out.size()));
  return out;
}

TEST(UnicodeLower, KnownMappings) {
  const struct {
    const char16_t* in;
    const char16_t* out;
    const char* note;
  } kCases[] = {
      {u"AZaz09:", u"azaz09:", "ASCII"},
      {u"\u00C0\u00DE\u00D7\u00DF", u"\u00E0\u00FE\u00D7\u00DF", "Latin-1; × and ß unchanged"},
      {u"\u0100\u1E6C\u1E36\u1E40\u015A", u"\u0101\u1E6D\u1E37\u1E41\u015B", "Ā Ṭ Ḷ Ṁ Ś"},
      {u"\u0130", u"i\u0307", "İ: the full mapping gives two units"},
      {u"I\u0131", u"i\u0131", "no Turkish rule: I is i, dotless ı stays"},
      {u"\u03A3\u039F\u03A3", u"\u03C3\u03BF\u03C3", "no final-sigma rule: Σ is always σ"},
      {u"\u1E9E\u2126\u212A\u212B", u"\u00DF\u03C9k\u00E5", "ẞ, Ohm, Kelvin, Ångström signs"},
      {u"\u0410\u0401\u10A0\u13A0\u2C00\uA640\uFF21", u"\u0430\u0451\u2D00\uAB70\u2C30\uA641\uFF41",
       "Cyrillic, Georgian, Cherokee, Glagolitic, fullwidth"},
      {u"\u01C5\u1F88", u"\u01C6\u1F80", "title-case digraph and Greek with prosgegrammeni"},
      {u"\U00010400\U0001E900", u"\U00010428\U0001E922", "Deseret and Adlam capitals"},
      {u"\xD801" u"A\xDC00", u"\xD801" u"a\xDC00", "lone surrogates pass through"},
      {u"\U0001F600", u"\U0001F600", "a supplementary character without case"},
      {u"\u0D15\u0D3E\u200D", u"\u0D15\u0D3E\u200D", "Malayalam has no case"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Hex(Lower(c.in)), Hex(std::u16string(c.out))) << c.note;
}

// A pair cut by the end of the readable units is two lone surrogates.
TEST(UnicodeLower, PairCutByAvailableUnits) {
  const char16_t pair[] = u"\U00010400";
  char16_t out[kMaxLowerUnits];
  int32_t consumed = 0;
  EXPECT_EQ(LowerCaseNext(pair, 1, out, &consumed), 1);
  EXPECT_EQ(consumed, 1);
  EXPECT_EQ(out[0], pair[0]);
  EXPECT_EQ(LowerCaseNext(pair, 2, out, &consumed), 2);
  EXPECT_EQ(consumed, 2);
  EXPECT_EQ(Hex(std::u16string(out, 2)), Hex(std::u16string(u"\U00010428")));
}

// Over the whole BMP: lowering is idempotent, keeps lower-case and uncased
// letters, and only U+0130 changes length.
TEST(UnicodeLower, WholeBmp) {
  for (uint32_t u = 1; u <= 0xFFFF; ++u) {
    const char16_t unit = static_cast<char16_t>(u);
    char16_t once[kMaxLowerUnits];
    int32_t consumed = 0;
    const int32_t n = LowerCaseNext(&unit, 1, once, &consumed);
    ASSERT_EQ(consumed, 1);
    ASSERT_EQ(n, u == 0x0130 ? 2 : 1) << std::hex << u;
    const std::u16string lowered(once, static_cast<size_t>(n));
    ASSERT_EQ(Lower(lowered), lowered) << std::hex << u;
  }
}

// The invariant prefix against LowerCaseNext: every unit of the BMP, at
// every place in a run of plain units and after it (a block of eight is
// checked at once), and surrogates and the terminator, which never count.
TEST(UnicodeLower, InvariantPrefixAgreesWithLowering) {
  for (uint32_t u = 0; u <= 0xFFFF; ++u) {
    const char16_t unit = static_cast<char16_t>(u);
    char16_t form[kMaxLowerUnits];
    int32_t consumed = 0;
    const bool same =
        LowerCaseNext(&unit, 1, form, &consumed) == 1 && form[0] == unit && (u < 0xD800 || u > 0xDFFF) && u != 0;
    for (int32_t at : {0, 5, 7, 8, 13, 16}) {
      std::u16string s(20, u'a');
      s[static_cast<size_t>(at)] = unit;
      const int32_t expected = same ? 20 : at;
      ASSERT_EQ(LowerInvariantPrefix(s.c_str(), 20), expected) << std::hex << u << " at " << at;
      ASSERT_EQ(LowerInvariantPrefix(s.c_str(), at), at);
    }
  }
  const std::u16string pair = u"ab\U00010428";  // lower-case already, yet a pair
  EXPECT_EQ(LowerInvariantPrefix(pair.c_str(), 4), 2);
  EXPECT_EQ(LowerInvariantPrefix(u"", 0), 0);
}

TEST(UnicodeLower, SourceUnitsForLowered) {
  const std::u16string s = u"a\u0130b\U00010400";  // lowers to a, i, U+0307, b, pair
  const int32_t n = static_cast<int32_t>(s.size());
  EXPECT_EQ(LowerCasedLength(s.c_str(), n), 6);
  const int32_t kExpected[] = {0, 1, 1, 2, 3, 3, 5};  // for 0..6 lowered units
  for (int32_t k = 0; k <= 6; ++k) EXPECT_EQ(SourceUnitsForLowered(s.c_str(), n, k), kExpected[k]) << k;
}

}  // namespace
}  // namespace tvr
