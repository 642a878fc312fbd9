// Portable UTF-8 <-> UTF-16 conversion.  Both builds decode with it, so
// malformed input gives the same U+FFFD on every target (the system
// decoders differ from one another on ill-formed sequences); the Windows
// build encodes with the system's converter, which agrees with this one,
// and the tests check that.
#include "platform/utf8.h"
#include "platform/utf8_portable.h"
#include "platform/utf8_sequence.h"

namespace tvr {
namespace platform {
namespace portable {

int32_t Utf8ToUtf16(const char* s, int32_t n, char16_t* out, int32_t capacity) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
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

int32_t Utf16ToUtf8(const char16_t* s, int32_t n, char* out, int32_t capacity) {
  if (out == nullptr || capacity <= 0) return 0;
  int32_t i = 0, w = 0;
  while (i < n) {
    int32_t units;
    const int32_t len = Utf8LengthOf(s + i, static_cast<std::size_t>(n - i), units);
    if (w + len + 1 > capacity) break;
    int32_t bytes;
    bool replaced;
    i += EncodeUtf8Sequence(s + i, static_cast<std::size_t>(n - i), reinterpret_cast<unsigned char*>(out + w), bytes,
                            replaced);
    w += bytes;
  }
  out[w] = 0;
  return w;
}

// Longest prefix of s, in units, whose UTF-8 form fits `bytes` bytes.
int32_t Utf16PrefixFitting(const char16_t* s, int32_t n, int32_t bytes) {
  int32_t i = 0, w = 0;
  while (i < n) {
    int32_t units;
    const int32_t len = Utf8LengthOf(s + i, static_cast<std::size_t>(n - i), units);
    if (w + len > bytes) break;
    w += len;
    i += units;
  }
  return i;
}

}  // namespace portable
}  // namespace platform
}  // namespace tvr
