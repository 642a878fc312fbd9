// Helpers for the 8-bit to 8-bit converter tests: run a conversion into a
// guarded buffer, and check the capacity contract at every capacity.
#ifndef TVR_TESTS_TRANSLIT_CONVERT_HELPERS_H
#define TVR_TESTS_TRANSLIT_CONVERT_HELPERS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "test_util.h"

namespace tvr_test {

struct Converted {
  std::string text;
  int32_t consumed = 0;
};

// Converts the whole of `input` (or its first `length` bytes) with
// `convert(input, length, output, capacity)` into a guarded buffer of
// `capacity` bytes (default: ample) and checks nothing was written past it.
template <class Convert>
Converted RunConversion(Convert&& convert, const std::string& input, int32_t capacity = -1, int32_t length = -1) {
  if (capacity < 0) capacity = static_cast<int32_t>(input.size()) * 8 + 64;
  GuardedBuffer<char> out(capacity);
  Converted r;
  r.consumed = convert(input.c_str(), length, out.data(), capacity);
  EXPECT_TRUE(out.Check());
  r.text = out.Text();
  return r;
}

// At every capacity from 0 to one past the full output's size: nothing is
// written past the capacity, the output is a prefix of the full output, and
// it is what converting only the consumed input gives (whole pieces only;
// with `heldBack`, a converter that may still append bytes it held back at
// the end of that shorter input, so the cut is a prefix of it).  At the full
// size plus one the whole input is converted.
template <class Convert>
void CheckEveryCapacity(Convert&& convert, const std::string& input, bool heldBack = false) {
  const Converted full = RunConversion(convert, input);
  const int32_t fullSize = static_cast<int32_t>(full.text.size());
  for (int32_t capacity = 0; capacity <= fullSize + 1; ++capacity) {
    SCOPED_TRACE("capacity " + std::to_string(capacity));
    const Converted cut = RunConversion(convert, input, capacity);
    ASSERT_LE(cut.text.size(), capacity > 0 ? static_cast<size_t>(capacity - 1) : 0u);
    EXPECT_EQ(Hex(full.text.substr(0, cut.text.size())), Hex(cut.text));
    if (capacity > 0 && cut.consumed < static_cast<int32_t>(input.size())) {
      std::string shorter = RunConversion(convert, input, -1, cut.consumed).text;
      if (heldBack) shorter = shorter.substr(0, cut.text.size());
      EXPECT_EQ(Hex(shorter), Hex(cut.text));
    }
  }
  EXPECT_EQ(Hex(RunConversion(convert, input, fullSize + 1).text), Hex(full.text));
}

}  // namespace tvr_test

#endif  // TVR_TESTS_TRANSLIT_CONVERT_HELPERS_H
