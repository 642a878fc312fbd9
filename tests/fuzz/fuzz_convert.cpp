// libFuzzer target: any bytes, any format pair, any capacity.  The first
// bytes choose the input format, the output format and the capacity; the
// rest is the text (pairs of bytes as UTF-16 units for the UTF-16 formats).
// Each result must be terminated within its capacity with the guard units
// after it untouched; AddressSanitizer catches reads past the input.
//
//   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DTVR_FUZZ=ON -DTVR_BUILD_TESTS=OFF
//   build-fuzz/tests/fuzz/fuzz_convert -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "service/formats.h"
#include "service/library.h"
#include "tvr_koriva.h"

namespace {

constexpr int kGuard = 16;

template <class Unit>
void CheckedConvert(const void* input, const char* from, const char* to, int32_t capacity) {
  std::vector<Unit> out(static_cast<size_t>(capacity) + kGuard, static_cast<Unit>(0x5A));
  const int32_t n = TvrConvert(input, from, out.data(), to, capacity);
  for (int i = 0; i < kGuard; ++i)
    if (out[static_cast<size_t>(capacity) + i] != static_cast<Unit>(0x5A)) std::abort();  // written past capacity
  int32_t length = 0;
  while (length < capacity && out[static_cast<size_t>(length)] != 0) ++length;
  if (length == capacity || length != n) std::abort();  // unterminated, or a wrong result
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  return tvr::AttachLibrary() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int in = data[0] % tvr::kFormatCount, out = data[1] % tvr::kFormatCount;
  const int32_t capacity = 1 + data[2] % 64;
  const int32_t fromEnglish = data[2] >> 7;
  const char* from = tvr::FormatName(static_cast<tvr::Format>(in));
  const char* to = tvr::FormatName(static_cast<tvr::Format>(out));
  data += 3;
  size -= 3;
  const bool wideIn = tvr::IsUtf16Format(static_cast<tvr::Format>(in));

  // The text, cut at its first zero unit, in a buffer of exactly its size.
  std::vector<char> bytes;
  std::vector<char16_t> units;
  if (wideIn) {
    for (size_t i = 0; i + 1 < size; i += 2) {
      const char16_t u = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
      if (u == 0) break;
      units.push_back(u);
    }
    units.push_back(0);
  } else {
    for (size_t i = 0; i < size && data[i] != 0; ++i) bytes.push_back(static_cast<char>(data[i]));
    bytes.push_back(0);
  }
  const void* input = wideIn ? static_cast<const void*>(units.data()) : bytes.data();

  if (tvr::IsUtf16Format(static_cast<tvr::Format>(out)))
    CheckedConvert<char16_t>(input, from, to, capacity);
  else
    CheckedConvert<char>(input, from, to, capacity);
  const int32_t c = TvrCompare(input, from, input, from);
  if (c != 0 && c != -1) std::abort();
  if (!wideIn) {
    std::vector<char> date(static_cast<size_t>(capacity) + kGuard, 0x5A);
    TvrDateConvert(bytes.data(), fromEnglish, date.data(), capacity);
    for (int i = 0; i < kGuard; ++i)
      if (date[static_cast<size_t>(capacity) + i] != 0x5A) std::abort();
  }
  return 0;
}
