// The Unicode converter's fast paths (unicode/unicode_fast.h) against its
// general steps: wherever a fast path takes a step, the same units
// consumed and the same piece written.  Checked on every first unit of the
// tables x every unit after it x every unit after that (ASCII, the
// Malayalam block, the general punctuation, and units beyond them standing
// for the rest, which the tables treat alike), then a fourth of each kind; and on the word list
// both ways, where the fast paths must take most steps.
#include "unicode/unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/utf8.h"
#include "test_util.h"

namespace tvr {
namespace {

using tvr_test::Hex;

template <class Unit>
std::basic_string<Unit> PieceText(const Piece<Unit>& piece) {
  return std::basic_string<Unit>(piece.units, static_cast<size_t>(piece.length));
}

// Whether the fast path, where it takes the step at `text`, agrees with the
// general step; true where it leaves the step to it.
bool ReadAgrees(const CMal_TvrCode_UNICODE& c, const char16_t* text, int& failures) {
  Piece<char> a, b;
  const int32_t n = c.FastPaths().Read(text, a);
  if (n == 0) return true;
  const int32_t m = c.GeneralReadStep(text, b);
  if (n == m && PieceText(a) == PieceText(b)) return true;
  if (++failures <= 10)
    ADD_FAILURE() << Hex(std::u16string(text)) << ": fast " << n << " " << Hex(PieceText(a)) << ", general " << m
                  << " " << Hex(PieceText(b));
  return false;
}

bool WriteAgrees(const CMal_TvrCode_UNICODE& c, const char* text, int& failures) {
  Piece<char16_t> a, b;
  const int32_t n = c.FastPaths().Write(text, a);
  if (n == 0) return true;
  const int32_t m = c.GeneralWriteStep(text, b);
  if (n == m && PieceText(a) == PieceText(b)) return true;
  if (++failures <= 10)
    ADD_FAILURE() << Hex(std::string(text)) << ": fast " << n << " " << Hex(PieceText(a)) << ", general " << m << " "
                  << Hex(PieceText(b));
  return false;
}

TEST(UnicodeFastTest, ReadingAgreesWithTheGeneralStep) {
  const CMal_TvrCode_UNICODE c;
  std::vector<char16_t> all;  // after the first unit
  for (char16_t u = 0; u < 0x80; ++u) all.push_back(u);
  for (char16_t u = 0x0D00; u < 0x0D80; ++u) all.push_back(u);
  for (char16_t u : {0x00A0, 0x0D80, 0x200B, 0x200C, 0x200D, 0x2018, 0x201C, 0x20A8, 0x25CC, 0xFFFD}) all.push_back(u);
  // The third unit of a first unit outside ASCII and the Malayalam block
  // (which no table holds): one of each kind.
  const std::vector<char16_t> few = {0x0000, 0x0020, 0x0D15, 0x0D02, 0x0D3E, 0x0D46, 0x0D4D, 0x0D57, 0x200D};
  const char16_t fourth[] = {0x0000, 0x0D15, 0x0D3E, 0x0D4D};
  int failures = 0;
  // First units: those the tables index (ASCII, the Malayalam block, the
  // general punctuation) and the units around them, which they do not.
  for (char16_t u0 = 1; u0 < 0x2100; ++u0) {
    const bool known = u0 < 0x80 || (u0 >= 0x0D00 && u0 < 0x0D80) || u0 >= 0x2000;
    if (!known && u0 > 0x0D80 && u0 < 0x1FF0) continue;
    for (char16_t u1 : all)
      for (char16_t u2 : known ? all : few)
        for (char16_t u3 : fourth) {
          const char16_t text[] = {u0, u1, u2, u3, 0};
          ReadAgrees(c, text, failures);
        }
  }
  EXPECT_EQ(failures, 0);
}

TEST(UnicodeFastTest, WritingAgreesWithTheGeneralStep) {
  const CMal_TvrCode_UNICODE c;
  int failures = 0;
  for (int b0 = 1; b0 < 256; ++b0)
    for (int b1 = 0; b1 < 256; ++b1)
      for (int b2 = 0; b2 < 256; ++b2)
        for (int b3 : {0x00, 0x7A, 0x64, 0x68, 0x5E, 0xFF}) {
          const char text[] = {static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2), static_cast<char>(b3), 0};
          WriteAgrees(c, text, failures);
        }
  EXPECT_EQ(failures, 0);
}

TEST(UnicodeFastTest, WordListStepsAgree) {
  const CMal_TvrCode_UNICODE c;
  std::u16string text;
  for (const std::string& w : tvr_test::LoadWordList()) {
    std::vector<char16_t> units(w.size() + 1);
    const int32_t n = static_cast<int32_t>(w.size());
    text.append(units.data(), static_cast<size_t>(tvr::platform::Utf8ToUtf16(w.data(), n, units.data(), n)));
    text.push_back(u' ');
  }
  int failures = 0;
  long steps = 0, fast = 0;
  std::string code;
  for (size_t i = 0; i < text.size(); ++steps) {
    Piece<char> piece, probe;
    fast += c.FastPaths().Read(text.c_str() + i, probe) != 0;
    ReadAgrees(c, text.c_str() + i, failures);
    i += static_cast<size_t>(c.GeneralReadStep(text.c_str() + i, piece));
    code += PieceText(piece);
  }
  EXPECT_GT(fast, steps / 2) << "the fast path took " << fast << " of " << steps << " reading steps";
  steps = fast = 0;
  for (size_t i = 0; i < code.size(); ++steps) {
    Piece<char16_t> piece, probe;
    fast += c.FastPaths().Write(code.c_str() + i, probe) != 0;
    WriteAgrees(c, code.c_str() + i, failures);
    i += static_cast<size_t>(c.GeneralWriteStep(code.c_str() + i, piece));
  }
  EXPECT_GT(fast, steps / 2) << "the fast path took " << fast << " of " << steps << " writing steps";
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace tvr
