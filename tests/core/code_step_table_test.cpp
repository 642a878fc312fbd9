// The fast paths of the TvrCode writers (core/code_step_table.h) against
// their general steps: wherever a table takes a step, the general step
// takes that one code and writes the same piece, on every code x every
// code after it x every code after that, then a fourth of each kind.
#include "core/code_step_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "test_util.h"
#include "translit/iso15919.h"
#include "translit/iso15919_ansi.h"
#include "translit/maltrans.h"
#include "unicode/collation.h"

namespace tvr {
namespace {

using tvr_test::Hex;

template <class Out, class Converter>
void ExpectTableAgrees(const Converter& c, const char* name) {
  const CodeStepTable<Out>& table = c.WriteTable();
  int failures = 0;
  long taken = 0;
  for (int b0 = 1; b0 < 256; ++b0)
    for (int b1 = 0; b1 < 256; ++b1) {
      if (!table.Takes(static_cast<unsigned char>(b0), static_cast<unsigned char>(b1))) continue;
      ++taken;
      for (int b2 = 0; b2 < (b1 == 0 ? 1 : 256); ++b2)
        for (int b3 : {0x00, 0x64, 0x7A, 0xFF}) {
          const char text[] = {static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2),
                               static_cast<char>(b3), 0};
          Piece<Out> fast, general;
          const int32_t n = table.Take(text, fast);
          const int32_t m = c.GeneralWriteStep(text, general);
          if ((n != m || fast.length != general.length ||
               !std::equal(fast.units, fast.units + fast.length, general.units)) &&
              ++failures <= 10)
            ADD_FAILURE() << name << " " << Hex(std::string(text)) << ": fast " << n << ", general " << m;
        }
    }
  EXPECT_EQ(failures, 0) << name;
  // Most pairs of codes go by the table.
  EXPECT_GT(taken, 256 * 256 / 4) << name;
}

TEST(CodeStepTable, MalTransWriter) { ExpectTableAgrees<char>(CTvrCode_MalTrans(), "MALTRANS"); }

TEST(CodeStepTable, Iso15919Writers) {
  CTvrCode_iso15919 iso;
  iso.Fill();
  ExpectTableAgrees<char16_t>(iso, "ISO15919");
  CTvrCode_iso15919Ansi isoAnsi;
  isoAnsi.Fill();
  ExpectTableAgrees<char>(isoAnsi, "ISO15919_ANSI");
}

TEST(CodeStepTable, CollationWriter) { ExpectTableAgrees<char16_t>(CTvrCode_CollCode50(), "COLLCODE"); }

}  // namespace
}  // namespace tvr
