// The normaliser, its escape handling and capacity cuts; TvrCode's
// classification and escape reading.
#include "core/normaliser.h"

#include <gtest/gtest.h>

#include "core/hex.h"
#include "core/tvrcode.h"

#include <cstring>
#include <string>
#include <vector>
#include "table_checks.h"
#include "test_util.h"

namespace tvr {
namespace {

using tvr_test::Bytes;
using tvr_test::GuardedBuffer;
using tvr_test::Hex;

struct NormCase {
  const char* input;
  const char* expected;
};

TEST(Normaliser, FoldsCodesMalayalamDoesNotWrite) {
  const NormCase cases[] = {
      {"7A AA 64", "7A 64"},        // qa -> ka: nukta deleted
      {"C9", "4B 4A 4A"},           // number hundred sign
      {"C8 7A", "4B 4A 7A"},        // number ten sign
      {"CA", "4B 4A 4A 4A"},        // number thousand sign
      {"42", "75 58"},              // om sign -> ō + anusvara
      {"6C 6D", "99 6A 99 6B"},     // vocalic l, ll
      {"57 D7", "58 58"},           // candrabindu, second anusvara
      {"6E 6F 73 BE", "64 70 74 71"},
      {"8E 64 DC DD E1 D8", "8D 64 95 96 9D"},
      {"AB AC B1", "AB AC B1"},     // accent marks pass
      {"0A 09 0D", "0A 09 0D"},     // control bytes pass
      {"FF 30 44 34 43", "FF 30 44 34 43"},  // an escape is copied unchanged
      {"FF AA C9 AA AA 7A", "FF AA C9 AA AA 7A"},  // even when its digits look like codes
      {"", ""},
  };
  TvrCodeNormaliser n;
  for (const NormCase& c : cases) {
    const std::string in = Bytes(c.input);
    char out[64];
    const int32_t consumed = n.Normalise(in.c_str(), -1, out, sizeof out);
    EXPECT_EQ(Hex(out), Hex(Bytes(c.expected))) << c.input;
    EXPECT_EQ(consumed, static_cast<int32_t>(in.size())) << c.input;
  }
}

// Runs of codes it copies go eight at a time: a code it changes is found
// at every place in such a run, whatever byte it shares a pair with, and
// the text is folded as one step after another folds it.
TEST(Normaliser, FindsEveryCodeItChangesInsideARun) {
  TvrCodeNormaliser n;
  int failures = 0;
  for (int code = 1; code < 256; ++code) {
    if (n.Copies(static_cast<unsigned char>(code)) || code == kTvrEscape) continue;
    for (size_t at = 0; at < 17; ++at) {
      std::string text(24, '\x7A');  // ka
      text[at] = static_cast<char>(code);
      std::string want;
      for (size_t i = 0; i < text.size(); ++i) {
        Piece<char> piece;
        n.Step(text.c_str() + i, piece);
        want.append(piece.units, static_cast<size_t>(piece.length));
      }
      char out[128];
      n.Normalise(text.c_str(), -1, out, sizeof out);
      if (std::string(out) != want && ++failures <= 10) ADD_FAILURE() << Hex(text) << ": " << Hex(out);
      // The streams' run of copied codes ends at it too, whatever the count.
      for (int32_t count = 0; count <= 24; ++count) {
        const int32_t run = n.CopiedRun(text.c_str(), count);
        const int32_t expected = count < static_cast<int32_t>(at) ? count : static_cast<int32_t>(at);
        if (run != expected && ++failures <= 10)
          ADD_FAILURE() << Hex(text) << ", " << count << " codes: a run of " << run << ", not " << expected;
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

// Every key is one code, and no code has two pairs.
TEST(Normaliser, TableHasOneBytePairsEachCodeOnce) {
  TvrCodeNormaliser n;
  EXPECT_FALSE(n.ForwardRecords().empty());
  for (const auto& r : n.ForwardRecords()) EXPECT_EQ(r.keyLength, 1);
  EXPECT_EQ(tvr_test::RepeatedForwardKeys(n), std::vector<std::string>());
}

TEST(Normaliser, CapacityCutsBetweenWholePieces) {
  TvrCodeNormaliser n;
  {
    GuardedBuffer<char> out(3);
    const std::string in = Bytes("C8 7A");
    EXPECT_EQ(n.Normalise(in.c_str(), -1, out.data(), out.capacity()), 1);
    EXPECT_EQ(Hex(out.Text()), "4B 4A");
    EXPECT_TRUE(out.Check());
  }
  {
    // An escape needs its five bytes and the terminator.
    GuardedBuffer<char> out(5);
    const std::string in = Bytes("FF 30 30 34 31");
    EXPECT_EQ(n.Normalise(in.c_str(), -1, out.data(), out.capacity()), 0);
    EXPECT_EQ(out.Text(), "");
    EXPECT_TRUE(out.Check());
  }
  {
    GuardedBuffer<char> out(1);
    EXPECT_EQ(n.Normalise("\x7A", -1, out.data(), out.capacity()), 0);
    EXPECT_TRUE(out.Check());
  }
}

TEST(Normaliser, TruncatedEscapeAtTheEnd) {
  TvrCodeNormaliser n;
  const std::string in = Bytes("7A FF 30 44");
  char out[16];
  EXPECT_EQ(n.Normalise(in.c_str(), -1, out, sizeof out), 6);  // the escape counts five bytes
  EXPECT_EQ(Hex(out), "7A FF 30 44");
}

TEST(Normaliser, LengthLimitsTheInput) {
  TvrCodeNormaliser n;
  char out[16];
  EXPECT_EQ(n.Normalise("\x7A\x64\x7A", 2, out, sizeof out), 2);
  EXPECT_EQ(Hex(out), "7A 64");
}

TEST(TvrCode, Classification) {
  EXPECT_TRUE(IsConsonantCode(0x8F));
  EXPECT_FALSE(IsConsonantCode(0xDC));
  EXPECT_TRUE(IsConsonantCode(0xDD));
  EXPECT_TRUE(IsConsonantCode(0xE1));
  EXPECT_FALSE(IsVowelCode(0x77));
  EXPECT_TRUE(IsVowelCode(0x64));
  EXPECT_TRUE(IsVowelCode(0x76));
  EXPECT_TRUE(IsLetterCode(0xA1));
  EXPECT_FALSE(IsLetterCode(0x5E));
}

TEST(TvrCode, EscapeReadsLikeStrtol) {
  struct {
    const char* digits;
    char16_t unit;
  } cases[] = {
      {"0041", 0x0041}, {"0d4e", 0x0D4E}, {"0D4", 0x00D4}, {"", 0},     {"0000", 0},
      {" 41", 0x41},    {"-001", 0xFFFF}, {"0x41", 0x41},  {"0xg1", 0}, {"12G4", 0x12},
      {"FFFF", 0xFFFF}, {"+7A", 0x7A},
  };
  for (const auto& c : cases) {
    const std::string escape = std::string("\xFF") + c.digits;
    EXPECT_EQ(ReadEscapeUnit(escape.c_str()), c.unit) << "'" << c.digits << "'";
  }
  char out[6] = {};
  WriteEscape(0x0041, out);
  EXPECT_EQ(Hex(out), "FF 30 30 34 31");
  WriteEscape(0xABCD, out);
  EXPECT_EQ(std::string(out + 1), "ABCD");
}

// Every unit's escape reads back as the unit (and is a written escape but
// for the zero unit's), and every escape that has another byte in place of
// one of its digits (a lower-case digit, white space, a sign, "0x", a
// letter past F, the terminator) reads as strtol reads it and is none.
TEST(TvrCode, EscapeOfEveryUnitReadsAsStrtol) {
  const char others[] = {'a', 'f', 'x', 'X', 'g', 'G', ' ', '\t', '+', '-', '@', '[', '/', ':', '`', 0};
  int failures = 0;
  for (uint32_t u = 0; u <= 0xFFFF; ++u) {
    char escape[kEscapeLength + 1] = {};
    WriteEscape(static_cast<char16_t>(u), escape);
    if ((ReadEscapeUnit(escape) != u || IsWrittenEscape(escape) != (u != 0)) && ++failures <= 10)
      ADD_FAILURE() << Hex(escape);
    for (char other : others) {
      char changed[kEscapeLength + 1];
      std::memcpy(changed, escape, sizeof changed);
      changed[1 + u % 4] = other;
      const char16_t strtol = static_cast<char16_t>(static_cast<unsigned long>(ParseHex(changed + 1, 4)) & 0xFFFFu);
      if ((ReadEscapeUnit(changed) != strtol || IsWrittenEscape(changed)) && ++failures <= 10)
        ADD_FAILURE() << Hex(changed);
    }
  }
  EXPECT_EQ(failures, 0);
}

// The runs the normaliser copies whole: each such byte's step writes that
// byte and takes only it, whatever follows; and the whole-text loop with
// the runs gives what the steps alone give, on every text of up to three
// bytes and random ones at every capacity.
TEST(Normaliser, CopiedRunsEqualTheSteps) {
  const TvrCodeNormaliser n;
  int failures = 0;
  for (int a = 1; a < 256; ++a) {
    if (!n.Copies(static_cast<unsigned char>(a))) continue;
    for (int b = 0; b < 256; ++b) {
      const char text[] = {static_cast<char>(a), static_cast<char>(b), 0};
      Piece<char> piece;
      const int32_t consumed = n.Step(text, piece);
      if ((consumed != 1 || piece.length != 1 || piece.units[0] != text[0]) && ++failures <= 10)
        ADD_FAILURE() << Hex(text) << " is not copied by its step";
    }
  }
  auto bySteps = [&n](const std::string& in, int32_t length, char* out, int32_t capacity) {
    return RunSteps(in.c_str(), length, out, capacity, [&n](const char* at, Piece<char>& p) { return n.Step(at, p); });
  };
  std::vector<std::string> texts;
  for (int a = 1; a < 256; ++a)
    for (int b = 0; b < 256; b += (b < 0x20 || b > 0xF0) ? 1 : 7) texts.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(0xAA)});
  uint32_t seed = 12345;
  const char kCodes[] = {'\x7A', '\x64', '\xAA', '\xC9', '\xFF', '\x30', '\x0A', '\x20', '\x42', '\xD8', '\x96', '\x5E'};
  for (int t = 0; t < 400; ++t) {
    std::string s;
    const int len = 1 + t % 60;
    for (int i = 0; i < len; ++i) s.push_back(kCodes[((seed = seed * 1103515245u + 12345u) >> 16) % 12]);
    texts.push_back(s);
  }
  char got[400], want[400];
  for (const std::string& in : texts) {
    for (int32_t length : {-1, static_cast<int32_t>(in.size()) / 2}) {
      for (int32_t capacity = 0; capacity <= static_cast<int32_t>(4 * in.size() + 2); ++capacity) {
        std::memset(got, 0x55, sizeof got);
        std::memset(want, 0x55, sizeof want);
        const int32_t g = n.Normalise(in.c_str(), length, got, capacity);
        const int32_t w = bySteps(in, length, want, capacity);
        if ((g != w || std::memcmp(got, want, sizeof got) != 0) && ++failures <= 10)
          ADD_FAILURE() << Hex(in) << " length " << length << " capacity " << capacity;
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

// Normalise against RunSteps over Step with the copied codes as runs (the
// loop it stands for) on texts of every code, escapes (whole, cut short,
// at the end) and controls among them, at every capacity and a few lengths.
TEST(Normaliser, NormaliseIsItsStepsRun) {
  TvrCodeNormaliser n;
  uint32_t seed = 57;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  int failures = 0;
  for (int t = 0; t < 60; ++t) {
    std::string in;
    const std::size_t size = t < 20 ? 1 + next() % 12 : 40 + next() % 200;
    while (in.size() < size) {
      const unsigned r = next() % 16;
      if (r == 0) {
        in += "\xFF" "0D4D";
      } else if (r == 1) {
        in += "\xFF" "0";
      } else if (r < 6) {
        in.push_back(static_cast<char>(1 + next() % 255));
      } else {
        in.push_back(static_cast<char>("\x7A\x64\x20\x99\x65\x0A"[next() % 6]));  // copied codes
      }
    }
    const int32_t whole = static_cast<int32_t>(in.size()) * 4 + 8;
    for (int32_t length : {-1, static_cast<int32_t>(in.size()) / 2, static_cast<int32_t>(in.size()) + 3})
      for (int32_t capacity = 0; capacity <= whole; ++capacity) {
        GuardedBuffer<char> got(capacity), want(capacity);
        const int32_t a = n.Normalise(in.c_str(), length, got.data(), capacity);
        const int32_t b = RunSteps(
            in.c_str(), length, want.data(), capacity, [&n](const char* at, Piece<char>& piece) { return n.Step(at, piece); },
            [&n](char c) { return n.Copies(static_cast<unsigned char>(c)); });
        EXPECT_TRUE(got.Check());
        if ((a != b || got.Text() != want.Text()) && ++failures <= 10)
          ADD_FAILURE() << Hex(in) << " length " << length << " capacity " << capacity << ": " << a << " " << b;
      }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace tvr
