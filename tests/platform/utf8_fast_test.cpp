// The portable UTF-8 converters decode ASCII and most three-byte sequences,
// and encode ASCII and the BMP outside the surrogates, in lines of their
// own before falling back to the one-sequence codec.  These tests hold them
// to plain loops over that codec: every string of up to three bytes, every
// unit and the surrogate edges, each at every capacity up to the whole.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/utf8_portable.h"
#include "platform/utf8_sequence.h"
#include "test_util.h"

namespace {

using tvr::platform::DecodeUtf8Sequence;
using tvr::platform::EncodeUtf8Sequence;
using tvr::platform::Utf8LengthOf;
using tvr_test::Hex;

// One sequence at a time, as the codec alone decodes.
int32_t ReferenceDecode(const unsigned char* p, int32_t n, char16_t* out, int32_t capacity) {
  int32_t i = 0, w = 0;
  while (i < n) {
    char16_t units[2];
    int32_t count;
    bool replaced;
    const int32_t taken = DecodeUtf8Sequence(p + i, static_cast<std::size_t>(n - i), units, count, replaced);
    if (w + count > capacity) break;
    for (int32_t k = 0; k < count; ++k) out[w++] = units[k];
    i += taken;
  }
  return w;
}

int32_t ReferenceEncode(const char16_t* s, int32_t n, unsigned char* out, int32_t capacity) {
  int32_t i = 0, w = 0;
  while (i < n) {
    int32_t units;
    const int32_t len = Utf8LengthOf(s + i, static_cast<std::size_t>(n - i), units);
    if (w + len + 1 > capacity) break;
    int32_t bytes;
    bool replaced;
    i += EncodeUtf8Sequence(s + i, static_cast<std::size_t>(n - i), out + w, bytes, replaced);
    w += bytes;
  }
  out[w] = 0;
  return w;
}

TEST(Utf8FastTest, DecodingEveryStringOfUpToThreeBytes) {
  int failures = 0;
  unsigned char in[3];
  char16_t got[8], want[8];
  for (uint32_t v = 0; v < (1u << 24); ++v) {
    in[0] = static_cast<unsigned char>(v >> 16);
    in[1] = static_cast<unsigned char>(v >> 8);
    in[2] = static_cast<unsigned char>(v);
    // Shorter strings only once each: the leading bytes of a zero-padded value.
    const int32_t lengths = (v & 0xFFFFu) == 0 ? 3 : (v & 0xFFu) == 0 ? 2 : 1;
    for (int32_t l = 0; l < lengths; ++l) {
      const int32_t n = 3 - l;
      for (int32_t capacity = 0; capacity <= n; ++capacity) {
        const int32_t g = tvr::platform::portable::Utf8ToUtf16(reinterpret_cast<const char*>(in), n, got, capacity);
        const int32_t w = ReferenceDecode(in, n, want, capacity);
        if ((g != w || std::u16string(got, static_cast<size_t>(g)) != std::u16string(want, static_cast<size_t>(w))) &&
            ++failures <= 10)
          ADD_FAILURE() << Hex(std::string(reinterpret_cast<char*>(in), static_cast<size_t>(n))) << " capacity "
                        << capacity << ": " << Hex(std::u16string(got, static_cast<size_t>(g))) << " but "
                        << Hex(std::u16string(want, static_cast<size_t>(w)));
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(Utf8FastTest, EncodingEveryUnitAndTheSurrogateEdges) {
  static const char16_t kEdges[] = {0x0000, 0x0041, 0x007F, 0x0080, 0x07FF, 0x0800, 0x0D15, 0xD7FF, 0xD800,
                                    0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFF};
  std::vector<std::u16string> inputs;
  for (unsigned u = 0; u <= 0xFFFF; ++u) inputs.push_back(std::u16string(1, static_cast<char16_t>(u)));
  for (char16_t a : kEdges)
    for (char16_t b : kEdges)
      for (char16_t c : kEdges) inputs.push_back({a, b, c});
  int failures = 0;
  unsigned char got[16], want[16];
  for (const std::u16string& in : inputs) {
    const int32_t n = static_cast<int32_t>(in.size());
    for (int32_t capacity = 1; capacity <= 4 * n + 1; ++capacity) {
      const int32_t g = tvr::platform::portable::Utf16ToUtf8(in.data(), n, reinterpret_cast<char*>(got), capacity);
      const int32_t w = ReferenceEncode(in.data(), n, want, capacity);
      if ((g != w || std::memcmp(got, want, static_cast<size_t>(w) + 1) != 0) && ++failures <= 10)
        ADD_FAILURE() << Hex(in) << " capacity " << capacity;
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
