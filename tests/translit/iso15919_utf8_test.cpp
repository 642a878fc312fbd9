// The ISO 15919 writer's whole-text loops: its UTF-16 output (FromTvrCode,
// whose table steps go by runs) against the general step, and its UTF-8
// output (FromTvrCodeToUtf8) against the UTF-16 output encoded afterwards
// (platform::Utf16ToUtf8): the tables on every code x every code after it,
// and whole texts at every capacity of both the UTF-16 text and the UTF-8
// output.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/tvrcode.h"
#include "platform/utf8.h"
#include "test_util.h"
#include "translit/iso15919.h"

namespace tvr {
namespace {

using tvr_test::GuardedBuffer;
using tvr_test::Hex;

const CTvrCode_iso15919& Iso() {
  static CTvrCode_iso15919 converter;
  converter.Fill();
  return converter;
}

std::string Utf8Of(const char16_t* units, int32_t n) {
  std::vector<char> out(static_cast<size_t>(3 * n + 1));
  const int32_t m = platform::Utf16ToUtf8(units, n, out.data(), 3 * n + 1);
  return std::string(out.data(), static_cast<size_t>(m));
}

// Wherever the table takes a step, its UTF-8 entry is that piece in UTF-8
// (zeros after it), or the entry is not plain and the piece holds a unit
// that UTF-8 writes by its neighbours.
TEST(Iso15919Utf8, EntriesAreTheTablePiecesInUtf8) {
  const CTvrCode_iso15919& c = Iso();
  int taken = 0;
  for (unsigned b0 = 0; b0 < 256; ++b0) {
    const CTvrCode_iso15919::Utf8Entry& e = c.WriteUtf8Entry(static_cast<unsigned char>(b0));
    for (int32_t i = e.length; i < CTvrCode_iso15919::kUtf8Pad; ++i) ASSERT_EQ(e.bytes[i], 0) << b0;
    for (unsigned b1 = 0; b1 < 256; ++b1) {
      const char text[kMaxMapString + 1] = {static_cast<char>(b0), static_cast<char>(b1)};
      Piece<char16_t> piece;
      if (c.WriteTable().Take(text, piece) == 0) continue;
      ++taken;
      bool odd = false;
      for (int32_t i = 0; i < piece.length; ++i)
        odd = odd || piece.units[i] == 0 || (piece.units[i] >= 0xD800 && piece.units[i] <= 0xDFFF);
      ASSERT_EQ(e.plain, !odd) << Hex(std::string(text, 2));
      if (!e.plain) continue;
      ASSERT_EQ(e.units, piece.length) << Hex(std::string(text, 2));
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(e.bytes), e.length), Utf8Of(piece.units, piece.length))
          << Hex(std::string(text, 2));
    }
  }
  EXPECT_GT(taken, 100 * 256);  // the table takes most steps
}

// The write table's runs (translit/byte_step_runs.h) on every code x every
// code after it: a step taken where the table takes it (but before the
// terminator), with the table's piece.
TEST(Iso15919Utf8, WriteRunsTakeTheTableSteps) {
  const CTvrCode_iso15919& c = Iso();
  for (unsigned b0 = 1; b0 < 256; ++b0)
    for (unsigned b1 = 0; b1 < 256; ++b1) {
      const char text[kMaxMapString + 1] = {static_cast<char>(b0), static_cast<char>(b1)};
      Piece<char16_t> piece;
      const bool table = c.WriteTable().Take(text, piece) == 1 && b1 != 0;
      char16_t out[2 * translit::ByteStepRuns<char16_t>::kUnits] = {};
      char16_t* o = out;
      ASSERT_EQ(c.WriteRuns().TakeSteps(text, 1, o), table ? 1 : 0) << Hex(std::string(text, 2));
      if (!table) continue;
      ASSERT_EQ(std::u16string(out, static_cast<size_t>(o - out)), std::u16string(piece.units, static_cast<size_t>(piece.length)))
          << Hex(std::string(text, 2));
    }
}

// FromTvrCodeToUtf8 against FromTvrCode then platform::Utf16ToUtf8, at
// every UTF-8 capacity up to the whole and a few UTF-16 capacities; nothing
// written past the capacity.
void ExpectSameUtf8(const std::string& code, bool everyCapacity, int& failures) {
  const CTvrCode_iso15919& c = Iso();
  const int32_t whole = 8 * static_cast<int32_t>(code.size()) + 8;
  std::vector<char16_t> units(static_cast<size_t>(whole));
  c.FromTvrCode(code.c_str(), -1, units.data(), whole);
  const int32_t size = static_cast<int32_t>(std::u16string(units.data()).size()) + 1;
  const int32_t bytes = static_cast<int32_t>(Utf8Of(units.data(), size - 1).size()) + 1;
  std::vector<int32_t> capacities = {3 * whole, bytes, bytes - 1, bytes - 2, bytes - 3, bytes / 2, 1};
  if (everyCapacity)
    for (int32_t k = 2; k < bytes; ++k) capacities.push_back(k);
  // The UTF-16 writing, whose table steps go by runs, against the general
  // step one at a time, at every capacity.
  for (int32_t unitCapacity = 1; unitCapacity <= size + 1; ++unitCapacity) {
    GuardedBuffer<char16_t> got(unitCapacity), want(unitCapacity);
    const int32_t a = c.FromTvrCode(code.c_str(), -1, got.data(), unitCapacity);
    const int32_t b = RunSteps(code.c_str(), -1, want.data(), unitCapacity,
                               [&c](const char* at, Piece<char16_t>& piece) { return c.GeneralWriteStep(at, piece); });
    EXPECT_TRUE(got.Check());
    if ((a != b || got.Text() != want.Text()) && ++failures <= 10)
      ADD_FAILURE() << Hex(code) << " at " << unitCapacity << " units: " << a << ", general " << b;
  }
  for (int32_t unitCapacity : {whole, size, size - 1, size / 2, 1})
    for (int32_t capacity : capacities) {
      if (capacity < 1 || unitCapacity < 1) continue;
      c.FromTvrCode(code.c_str(), -1, units.data(), unitCapacity);
      std::vector<char> want(static_cast<size_t>(capacity));
      const int32_t n = platform::Utf16ToUtf8(units.data(), static_cast<int32_t>(std::u16string(units.data()).size()),
                                              want.data(), capacity);
      GuardedBuffer<char> got(capacity);
      const int32_t m = c.FromTvrCodeToUtf8(code.c_str(), got.data(), capacity, unitCapacity);
      EXPECT_TRUE(got.Check()) << Hex(code) << " at " << capacity;
      if (n == m && got.Text() == std::string(want.data())) continue;
      if (++failures <= 10)
        ADD_FAILURE() << Hex(code) << " at capacities " << capacity << ", " << unitCapacity << ": got "
                      << Hex(got.Text()) << ", want " << Hex(std::string(want.data()));
    }
}

// Every string of up to three pieces: controls, the colon's neighbours (k,
// h, a, i, u), letters, signs, codes without a spelling, and escapes (of
// surrogates, of U+0000, broken ones), which the general step writes.
TEST(Iso15919Utf8, ShortTextsAsUtf16First) {
  const std::vector<std::string> pieces = {
      "\xFF" "D83D", "\xFF" "DE00", "\xFF" "DBFF", "\xFF" "0041", "\xFF" "00E9", "\xFF" "0000", "\xFF" "0D15",
      "\xFF",        "\x01",        "\x0A",        " ",           "\x64",        "\x65",        "\x66",
      "\x68",        "\x6A",        "\x7A",        "\xA1",        "\x58",        "\x9A",        "\x99",
      "\xFE",        "\x4B"};
  int failures = 0;
  std::vector<size_t> at(3, 0);
  for (size_t count = 1; count <= 3; ++count) {
    std::fill(at.begin(), at.end(), 0);
    while (true) {
      std::string code;
      for (size_t i = 0; i < count; ++i) code += pieces[at[i]];
      ExpectSameUtf8(code, count < 3, failures);
      size_t i = 0;
      while (i < count && ++at[i] == pieces.size()) at[i++] = 0;
      if (i == count) break;
    }
  }
  EXPECT_EQ(failures, 0);
}

// Long texts of every code, where the table's runs go on for many steps
// and meet escapes, controls and the ends of the room.
TEST(Iso15919Utf8, LongTextsAsUtf16First) {
  std::mt19937 random(15919);
  int failures = 0;
  for (int t = 0; t < 40; ++t) {
    std::string code;
    while (code.size() < 300) {
      const unsigned r = random() % 64;
      if (r == 0) {
        char escape[kEscapeLength];
        WriteEscape(static_cast<char16_t>(random() % 3 == 0 ? 0xD800 + random() % 0x800 : random() % 0x10000), escape);
        code.append(escape, kEscapeLength);
      } else if (r == 1) {
        code.push_back(static_cast<char>(1 + random() % 31));
      } else {
        code.push_back(static_cast<char>(0x20 + random() % 0xDF));
      }
    }
    ExpectSameUtf8(code, true, failures);
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace tvr
