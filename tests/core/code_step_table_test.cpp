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
#include <vector>

#include "core/tvrcode.h"
#include "font/ansi.h"
#include "test_util.h"
#include "translit/iso15919.h"
#include "translit/iso15919_ansi.h"
#include "translit/maltrans.h"
#include "unicode/collation.h"

namespace tvr {
namespace {

using tvr_test::Hex;

// `step` is the converter's step with its fast paths, `general` without:
// compared on `prefix` (the codes a table decides by) followed by every
// code, then by each tail (an escape's digits among them).
template <class Out, class Converter, class Step>
void CompareAfter(const Converter& c, Step step, Step general, const std::string& prefix, const char* name,
                  int& failures) {
  const bool ended = prefix.back() == 0;
  for (int b = 0; b < (ended ? 1 : 256); ++b)
    for (const char* tail : {"", "\x64", "\x5E", "\x7A", "\xFF", "41;", "0041;"}) {
      char text[16] = {};
      std::memcpy(text, prefix.data(), prefix.size());
      if (!ended) {
        text[prefix.size()] = static_cast<char>(b);
        std::strcpy(text + prefix.size() + 1, tail);
      }
      Piece<Out> fast, slow;
      const int32_t n = (c.*step)(text, fast);
      const int32_t m = (c.*general)(text, slow);
      if ((n != m || fast.length != slow.length || !std::equal(fast.units, fast.units + fast.length, slow.units)) &&
          ++failures <= 10)
        ADD_FAILURE() << name << " " << Hex(text) << ": fast " << n << ", general " << m;
    }
}

template <class Out, class Converter, class Step>
void ExpectTableAgrees(const Converter& c, const CodeStepTable<Out>& table, Step step, Step general, const char* name) {
  int failures = 0;
  long taken = 0;
  for (int b0 = 1; b0 < 256; ++b0)
    for (int b1 = 0; b1 < 256; ++b1) {
      if (!table.Takes(static_cast<unsigned char>(b0), static_cast<unsigned char>(b1))) continue;
      ++taken;
      CompareAfter<Out>(c, step, general, {static_cast<char>(b0), static_cast<char>(b1)}, name, failures);
    }
  EXPECT_EQ(failures, 0) << name;
  // Most pairs of codes go by the table.
  EXPECT_GT(taken, 256 * 256 / 4) << name;
}

// The same for a table of steps that take two codes: every pair it has x
// every third code it takes x every code after that, then each tail.
template <class Out, class Converter, class Step>
void ExpectPairTableAgrees(const Converter& c, const CodePairStepTable<Out>& table, Step step, Step general,
                           const char* name, long least) {
  int failures = 0;
  long taken = 0;
  for (int b0 = 1; b0 < 256; ++b0)
    for (int b1 = 1; b1 < 256; ++b1)
      for (int b2 = 0; b2 < 256; ++b2) {
        const unsigned char u0 = static_cast<unsigned char>(b0), u1 = static_cast<unsigned char>(b1);
        if (!table.Takes(u0, u1, static_cast<unsigned char>(b2))) continue;
        ++taken;
        CompareAfter<Out>(c, step, general, {static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2)},
                          name, failures);
      }
  EXPECT_EQ(failures, 0) << name;
  EXPECT_GT(taken, least) << name;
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
  ExpectTableAgrees(isoAnsi, isoAnsi.ReadTable(), &CTvrCode_iso15919Ansi::ReadStep,
                    &CTvrCode_iso15919Ansi::GeneralReadStep, "ISO15919_ANSI reader");
}

// The UTF-16 reader's table (translit/iso15919_fast.h): every unit it
// covers x every unit after it x every unit after that, combining marks and
// a unit past the range among them.
TEST(CodeStepTable, Iso15919Reader) {
  CTvrCode_iso15919 iso;
  iso.Fill();
  const translit::Iso15919ReadTable& table = iso.ReadTable();
  std::vector<char16_t> thirds;
  for (char16_t u = 0; u < translit::Iso15919ReadTable::kUnits; ++u) thirds.push_back(u);
  for (char16_t u = 0x300; u < 0x370; ++u) thirds.push_back(u);
  thirds.push_back(0x1E6D);  // ṭ
  int failures = 0;
  long taken = 0;
  for (char16_t u0 = 1; u0 < translit::Iso15919ReadTable::kUnits; ++u0)
    for (char16_t u1 = 0; u1 < translit::Iso15919ReadTable::kUnits; ++u1) {
      if (!table.Takes(u0, u1)) continue;
      ++taken;
      for (char16_t u2 : thirds) {
        const char16_t text[] = {u0, u1, u2, u'a', u'h', 0};
        if (u1 == 0 && u2 != 0) break;
        Piece<char> fast, slow;
        const int32_t n = iso.ReadStep(text, fast), m = iso.GeneralReadStep(text, slow);
        if ((n != m || std::string(fast.units, fast.length) != std::string(slow.units, slow.length)) && ++failures <= 10)
          ADD_FAILURE() << std::hex << "U+" << u0 << " U+" << u1 << " U+" << u2 << ": fast " << n << ", general " << m;
      }
    }
  EXPECT_EQ(failures, 0);
  // Most pairs of Latin units go by the table.
  EXPECT_GT(taken, 0x80L * 0x80 / 2);
}

TEST(CodeStepTable, AnsiWriter) {
  const CTvrCode_ANSI a;
  ExpectTableAgrees(a, a.WriteCodeTable(), &CTvrCode_ANSI::WriteStep, &CTvrCode_ANSI::ConvertUnitFromTvrCode,
                    "ANSI writer");
  // Most consonants with most vowel signs, before most codes.
  ExpectPairTableAgrees(a, a.WritePairTable(), &CTvrCode_ANSI::WriteStep, &CTvrCode_ANSI::ConvertUnitFromTvrCode,
                        "ANSI writer, two codes", 30L * 12 * 128);
}

TEST(CodeStepTable, CollationWriter) {
  const CTvrCode_CollCode50 c;
  ExpectTableAgrees(c, c.WriteTable(), &CTvrCode_CollCode::WriteStep, &CTvrCode_CollCode::GeneralWriteStep, "COLLCODE");
}

}  // namespace
}  // namespace tvr
