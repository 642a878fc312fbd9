// The fast paths of the TvrCode writers (core/code_step_table.h) against
// their general steps: wherever a table takes a step, the general step
// takes that one code and writes the same piece, on every code x every
// code after it x every code after that, then a tail of each kind (an
// escape's digits among them).
#include "core/code_step_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "core/tvrcode.h"
#include "test_util.h"
#include "translit/iso15919.h"
#include "translit/iso15919_ansi.h"
#include "translit/maltrans.h"
#include "unicode/collation.h"

namespace tvr {
namespace {

using tvr_test::Hex;

// `step` is the converter's step with its fast paths, `general` without.
template <class Out, class Converter, class Step>
void ExpectTableAgrees(const Converter& c, const CodeStepTable<Out>& table, Step step, Step general, const char* name) {
  int failures = 0;
  long taken = 0;
  for (int b0 = 1; b0 < 256; ++b0)
    for (int b1 = 0; b1 < 256; ++b1) {
      if (!table.Takes(static_cast<unsigned char>(b0), static_cast<unsigned char>(b1))) continue;
      ++taken;
      for (int b2 = 0; b2 < (b1 == 0 ? 1 : 256); ++b2)
        for (const char* tail : {"", "\x64", "\x7A", "\xFF", "41;", "0041;"}) {
          char text[16] = {static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2)};
          std::strcpy(text + 3, tail);
          Piece<Out> fast, slow;
          const int32_t n = (c.*step)(text, fast);
          const int32_t m = (c.*general)(text, slow);
          if ((n != m || fast.length != slow.length || !std::equal(fast.units, fast.units + fast.length, slow.units)) &&
              ++failures <= 10)
            ADD_FAILURE() << name << " " << Hex(std::string(text)) << ": fast " << n << ", general " << m;
        }
    }
  EXPECT_EQ(failures, 0) << name;
  // Most pairs of codes go by the table.
  EXPECT_GT(taken, 256 * 256 / 4) << name;
}

// The index decides as PrefixDecided over each map's records does.
TEST(CodeStepTable, KeyIndexDecidesAsThePlainScan) {
  const CTvrCode_MalTrans m;
  const CByte2ByteMap* maps[] = {&m.Special(), &m.Vowels(), &m.Consonants(), &m.Symbols()};
  auto key = [](const SConversionByte2Byte& r, int32_t& n) { return n = r.keyLength, r.key; };
  for (bool reverse : {false, true}) {
    CodeKeyIndex index;
    for (const CByte2ByteMap* map : maps) index.Add(*map, reverse);
    int differ = 0;
    for (int b0 = 1; b0 < 256; ++b0)
      for (int b1 = 0; b1 < 256; ++b1) {
        const char c0 = static_cast<char>(b0), c1 = static_cast<char>(b1);
        bool scan = true;
        for (const CByte2ByteMap* map : maps)
          scan = scan && PrefixDecided<char>(reverse ? map->ReverseRecords() : map->ForwardRecords(), key, {c0, c1},
                                             [](char) { return true; });
        differ += scan != index.Decided(c0, c1);
      }
    EXPECT_EQ(differ, 0) << (reverse ? "written" : "read");
  }
}

TEST(CodeStepTable, MalTrans) {
  const CTvrCode_MalTrans m;
  ExpectTableAgrees(m, m.ReadTable(), &CTvrCode_MalTrans::ReadStep, &CTvrCode_MalTrans::GeneralReadStep,
                    "MALTRANS reader");
  ExpectTableAgrees(m, m.WriteTable(), &CTvrCode_MalTrans::WriteStep, &CTvrCode_MalTrans::GeneralWriteStep,
                    "MALTRANS writer");
  // Escapes, written by the fast path as "#hhhh;": every unit's, then
  // each of its digits made lower-case, a zero unit and one cut short.
  int failures = 0;
  for (uint32_t u = 0; u <= 0xFFFF; ++u) {
    char text[12];
    WriteEscape(static_cast<char16_t>(u), text);
    std::strcpy(text + kEscapeLength, "\x7A\x64");
    for (int variant = 0; variant < 3; ++variant) {
      if (variant == 1) text[1 + u % 4] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[1 + u % 4])));
      if (variant == 2) text[4] = 0;
      Piece<char> fast, slow;
      const int32_t n = m.WriteStep(text, fast), k = m.GeneralWriteStep(text, slow);
      if ((n != k || std::string(fast.units, fast.length) != std::string(slow.units, slow.length)) && ++failures <= 10)
        ADD_FAILURE() << "escape " << Hex(std::string(text));
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(CodeStepTable, Iso15919Writers) {
  CTvrCode_iso15919 iso;
  iso.Fill();
  ExpectTableAgrees(iso, iso.WriteTable(), &CTvrCode_iso15919::WriteStep, &CTvrCode_iso15919::GeneralWriteStep, "ISO15919");
  CTvrCode_iso15919Ansi isoAnsi;
  isoAnsi.Fill();
  ExpectTableAgrees(isoAnsi, isoAnsi.WriteTable(), &CTvrCode_iso15919Ansi::WriteStep,
                    &CTvrCode_iso15919Ansi::GeneralWriteStep, "ISO15919_ANSI");
}

TEST(CodeStepTable, CollationWriter) {
  const CTvrCode_CollCode50 c;
  ExpectTableAgrees(c, c.WriteTable(), &CTvrCode_CollCode::WriteStep, &CTvrCode_CollCode::GeneralWriteStep, "COLLCODE");
}

}  // namespace
}  // namespace tvr
