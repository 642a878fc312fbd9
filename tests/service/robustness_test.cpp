// Every format pair on random input: whatever the bytes or units, at every
// capacity the output is terminated within it and nothing is written past
// it (the guard units), and nothing reads past the input (AddressSanitizer
// in the sanitizer build).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "service/formats.h"
#include "test_util.h"
#include "tvr_koriva.h"

namespace {

using tvr_test::GuardedBuffer;

// Random text for a format: units biased towards the ranges the readers
// know (ASCII, Malayalam, the collation block, high bytes), never zero.
std::vector<uint16_t> RandomText(std::mt19937& rng, bool utf16, size_t length) {
  static const uint16_t kBases[] = {0x0001, 0x0020, 0x0041, 0x0080, 0x00C0, 0x0D00, 0x0D40, 0x200C, 0xE820, 0xD800};
  std::vector<uint16_t> text;
  for (size_t i = 0; i < length; ++i) {
    uint16_t u = static_cast<uint16_t>(rng() & 0xFF);
    if (utf16) u = static_cast<uint16_t>(kBases[rng() % (sizeof kBases / sizeof kBases[0])] + (rng() % 0x60));
    text.push_back(u == 0 ? 1 : u);
  }
  text.push_back(0);
  return text;
}

TEST(Robustness, RandomInputEveryPairEveryCapacity) {
  std::mt19937 rng(20261222);
  for (int in = 0; in < tvr::kFormatCount; ++in)
    for (int out = 0; out < tvr::kFormatCount; ++out) {
      const tvr::Format fin = static_cast<tvr::Format>(in), fout = static_cast<tvr::Format>(out);
      const bool inWide = tvr::IsUtf16Format(fin), outWide = tvr::IsUtf16Format(fout);
      for (int round = 0; round < 12; ++round) {
        const std::vector<uint16_t> units = RandomText(rng, inWide, rng() % 48);
        std::string bytes;
        std::u16string wide;
        for (uint16_t u : units) inWide ? wide.push_back(static_cast<char16_t>(u)) : bytes.push_back(static_cast<char>(u));
        // Exactly sized copies, so that a read past the terminator is caught.
        std::vector<char> byteInput(bytes.begin(), bytes.end());
        std::vector<char16_t> wideInput(wide.begin(), wide.end());
        const void* input = inWide ? static_cast<const void*>(wideInput.data()) : byteInput.data();
        const int32_t cap = static_cast<int32_t>(rng() % 40) + 1;
        if (outWide) {
          GuardedBuffer<char16_t> buf(cap);
          const int32_t n = TvrConvert(input, tvr::FormatName(static_cast<tvr::Format>(in)), buf.data(), tvr::FormatName(static_cast<tvr::Format>(out)), cap);
          ASSERT_TRUE(buf.Check()) << tvr::FormatName(static_cast<tvr::Format>(in)) << " -> " << tvr::FormatName(static_cast<tvr::Format>(out)) << " cap " << cap;
          ASSERT_EQ(n, static_cast<int32_t>(buf.Text().size()));
        } else {
          GuardedBuffer<char> buf(cap);
          const int32_t n = TvrConvert(input, tvr::FormatName(static_cast<tvr::Format>(in)), buf.data(), tvr::FormatName(static_cast<tvr::Format>(out)), cap);
          ASSERT_TRUE(buf.Check()) << tvr::FormatName(static_cast<tvr::Format>(in)) << " -> " << tvr::FormatName(static_cast<tvr::Format>(out)) << " cap " << cap;
          ASSERT_EQ(n, static_cast<int32_t>(buf.Text().size()));
        }
        // A text equals itself in every comparable format.
        const bool comparable = fin != tvr::Format::TvrKbd && fin != tvr::Format::Inscript &&
                                fin != tvr::Format::Iso15919Utf8 && fin != tvr::Format::Braille;
        ASSERT_EQ(TvrCompare(input, tvr::FormatName(static_cast<tvr::Format>(in)), input, tvr::FormatName(static_cast<tvr::Format>(in))), comparable ? 0 : -1)
            << tvr::FormatName(static_cast<tvr::Format>(in));
      }
    }
}

TEST(Robustness, RandomDateText) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    const std::vector<uint16_t> units = RandomText(rng, false, rng() % 40);
    std::vector<char> input(units.begin(), units.end());
    const int32_t cap = static_cast<int32_t>(rng() % 24) + 1;
    GuardedBuffer<char> buf(cap);
    TvrDateConvert(input.data(), static_cast<int32_t>(round % 2), buf.data(), cap);
    ASSERT_TRUE(buf.Check()) << round;
  }
}

}  // namespace
