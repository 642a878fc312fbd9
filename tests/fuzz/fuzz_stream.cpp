// libFuzzer target: a stream's output, for fuzzer-chosen cuts of the input
// and fuzzer-chosen output room, equals TvrConvert's output for the whole
// text.  The first bytes choose the format pair and a seed for the cuts;
// the rest is the text (pairs of bytes as UTF-16 units for the UTF-16
// formats), cut at its first zero unit, and repeated as the seed says.
// Pieces and rooms are small, now and then large: a stage's round then
// covers enough units to run as two chains (core/stage.h).
//
//   build-fuzz/tests/fuzz/fuzz_stream -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "koriva.h"
#include "service/library.h"
#include "tvr_koriva.h"

namespace {

struct Pair {
  const char* from;
  const char* to;
  int inBytes;
  int outBytes;
};

std::vector<Pair> RoutedPairs() {
  std::size_t count = 0;
  const koriva_format_info* f = koriva_formats(&count);
  std::vector<Pair> pairs;
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t j = 0; j < count; ++j)
      if (f[i].readable && f[j].writable) pairs.push_back({f[i].name, f[j].name, f[i].unit_bytes, f[j].unit_bytes});
  return pairs;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return tvr::AttachLibrary() ? 0 : 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<Pair> pairs = RoutedPairs();
  if (size < 3) return 0;
  const Pair& p = pairs[data[0] % pairs.size()];
  uint32_t seed = data[1] | (data[2] << 8);
  data += 3;
  size -= 3;

  // The text in input units, and the same with a terminator for TvrConvert.
  std::vector<unsigned char> text;
  for (size_t i = 0; i + p.inBytes <= size; i += p.inBytes) {
    if (data[i] == 0 && (p.inBytes == 1 || data[i + 1] == 0)) break;
    text.insert(text.end(), data + i, data + i + p.inBytes);
  }
  const std::size_t once = text.size();
  for (uint32_t copies = seed >> 10; copies > 0; --copies) text.insert(text.end(), text.begin(), text.begin() + once);
  std::vector<unsigned char> terminated(text);
  terminated.resize(text.size() + p.inBytes, 0);
  const int32_t capacity = TvrConvert(terminated.data(), p.from, nullptr, p.to, 0);
  std::vector<unsigned char> whole(static_cast<size_t>(capacity) * p.outBytes);
  const int32_t n = TvrConvert(terminated.data(), p.from, whole.data(), p.to, capacity);
  whole.resize(static_cast<size_t>(n) * p.outBytes);

  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  koriva_stream* s = koriva_open(p.from, p.to);
  if (s == nullptr) std::abort();
  constexpr size_t kLarge = 4096;
  std::vector<unsigned char> got, room(kLarge * 2);
  const size_t units = text.size() / p.inBytes;
  size_t pos = 0;
  for (;;) {
    const size_t cut = next() % 8 == 0 ? kLarge : 1 + next() % 48;
    const size_t piece = units - pos < cut ? units - pos : cut;
    const int last = pos + piece == units;
    size_t left = piece;
    for (;;) {
      const size_t r = next() % 8 == 0 ? kLarge : 1 + next() % 64;
      size_t used = 0, made = 0;
      const int status = koriva_convert(s, text.data() + pos * p.inBytes, left, last, room.data(), r, &used, &made);
      if (status < 0 || used > left || made > r) std::abort();
      got.insert(got.end(), room.begin(), room.begin() + made * p.outBytes);
      pos += used;
      left -= used;
      if (status == KORIVA_OK) break;
    }
    if (last) break;
  }
  koriva_close(s);
  if (got != whole) std::abort();  // the stream differs from the whole conversion
  return 0;
}
