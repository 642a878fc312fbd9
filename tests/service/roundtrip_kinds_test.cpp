// What each format keeps of real text, held by the kinds of change that
// tools/roundtrip_report.cpp counts: on the hunspell-ml word list and on a
// few lines of the kind real documents carry, the kinds that the library's
// mends removed stay at zero, and every change left is of a kind the
// classic rules make (or that a mend makes of spellings Malayalam does not
// use).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "koriva.h"
#include "test_util.h"
#include "tools/roundtrip_report_kinds.h"

namespace {

using roundtrip::Figures;
using roundtrip::Info;
using roundtrip::Kind;
using roundtrip::Text;

// Removed by the mends: none of these may come back.
const Kind kRemoved[] = {
    roundtrip::kRaSignMisplaced,   roundtrip::kRraReadAsRa,      roundtrip::kSamvruthokaramEscaped,
    roundtrip::kBrailleDigitLost,  roundtrip::kBrailleLatinLost, roundtrip::kBrailleViramaLost,
};

// Not classic, but what the mends make of spellings that Malayalam does not
// use: ya + ra read as ra + ya, u + joiner written with the virama.
bool MendSpelling(int k) { return k == roundtrip::kYaRaReadAsRaYa || k == roundtrip::kUJoinerWrittenWithVirama; }

// The formats that can be written and read back, and BRAILLE.
std::vector<std::string> Formats() {
  std::vector<std::string> names;
  std::size_t n = 0;
  const koriva_format_info* f = koriva_formats(&n);
  for (std::size_t i = 0; i < n; ++i)
    if (f[i].writable) names.push_back(f[i].name);
  return names;
}

void ExpectOnlyKnownKinds(const std::vector<Text>& lines, const char* what) {
  for (const std::string& format : Formats()) {
    SCOPED_TRACE(std::string(what) + ", " + format);
    bool ok = false;
    const Figures f = format == "BRAILLE" ? roundtrip::BrailleLosses(lines, {}, &ok)
                                          : roundtrip::RoundTrip(lines, format.c_str(), {}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(f.lines, lines.size());
    for (Kind k : kRemoved) {
      EXPECT_EQ(f.wordsBy[k], 0u) << Info(k).name << ", first: "
                                  << (f.examples[k].empty() ? "" : roundtrip::ToUtf8(f.examples[k][0].first));
    }
    for (int k = 0; k < roundtrip::kKindCount; ++k) {
      if (Info(static_cast<Kind>(k)).classic || MendSpelling(k)) continue;
      EXPECT_EQ(f.wordsBy[k], 0u) << Info(static_cast<Kind>(k)).name << ", first: "
                                  << (f.examples[k].empty() ? "" : roundtrip::ToUtf8(f.examples[k][0].first));
    }
  }
}

TEST(RoundTripKinds, WordList) {
  std::vector<Text> lines;
  for (const std::string& w : tvr_test::LoadWordList()) lines.push_back(roundtrip::FromUtf8(w));
  ASSERT_FALSE(lines.empty());
  ExpectOnlyKnownKinds(lines, "word list");
}

// Lines of the kind software translations and manuals hold.
TEST(RoundTripKinds, RealTextLines) {
  const char* const kLines[] = {
      "ഫയൽ 10",                           // a Western number
      "Chapter 12: e-mail",               // Latin
      "ഇടത്തു് നീക്കുക",                     // the samvruthokaram
      "സ്വാതന്ത്ര്യം",                        // consonant + ra + ya
      "ടെക്സ്റ്റ് ഫയൽ",                      // ṟṟa after a cluster
      "സോഫ്റ്റ്‌വെയർ",                       // ṟṟa, then va
      "ഉപയോഗിക്കുന്നതു്",
  };
  std::vector<Text> lines;
  for (const char* l : kLines) lines.push_back(roundtrip::FromUtf8(l));
  ExpectOnlyKnownKinds(lines, "lines");
}

// The classifier itself: known changes are named, others are not hidden.
TEST(RoundTripKinds, Explain) {
  struct {
    const char* original;
    const char* back;
    Kind kind;
  } cases[] = {
      {"സ്വാതന്ത്ര്യം", "സ്വാതന്ത്യ്രം", roundtrip::kRaSignMisplaced},
      {"ടെക്സ്റ്റ്", "ടെക്സ്ര്ര്", roundtrip::kRraReadAsRa},
      {"പേരു്", "പേരു?", roundtrip::kSamvruthokaramEscaped},
      {"10", "൧൦", roundtrip::kDigitsTurnedMalayalam},
      {"ഫയൽ", "ഫയല്‍", roundtrip::kAtomicChilluRewritten},
      {"ഫയല്‍", "ഫയൽ", roundtrip::kChilluMadeAtomic},
      {"'ക'", "’ക’", roundtrip::kQuoteCurled},
      {"enter", "പളഹപഷ", roundtrip::kLatinReadAsMalayalam},
      {"ക", "ഖ", roundtrip::kOther},
  };
  for (const auto& c : cases) {
    const roundtrip::KindSet kinds = roundtrip::Explain(roundtrip::FromUtf8(c.original), roundtrip::FromUtf8(c.back));
    EXPECT_TRUE(kinds[c.kind]) << c.original << " -> " << c.back << ": " << Info(c.kind).name;
  }
  EXPECT_EQ(roundtrip::Explain(roundtrip::FromUtf8("ക"), roundtrip::FromUtf8("ക")), roundtrip::KindSet{});
}

}  // namespace
