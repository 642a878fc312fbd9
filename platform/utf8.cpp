// Portable UTF-8 <-> UTF-16 conversion.  Both builds decode with it, so
// malformed input gives the same U+FFFD on every target (the system
// decoders differ from one another on ill-formed sequences); the Windows
// build encodes with the system's converter, which agrees with this one,
// and the tests check that.
#include "platform/utf8.h"
#include "platform/utf8_portable.h"

namespace tvr {
namespace platform {
namespace portable {

int32_t Utf8ToUtf16(const char* s, int32_t n, char16_t* out, int32_t capacity) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
  int32_t i = 0, w = 0;
  while (i < n) {
    const unsigned char b = p[i];
    uint32_t cp;
    int need;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    if (b < 0x80) { cp = b; need = 0; }
    else if (b >= 0xC2 && b <= 0xDF) { cp = b & 0x1F; need = 1; }
    else if (b >= 0xE0 && b <= 0xEF) {
      cp = b & 0x0F; need = 2;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      cp = b & 0x07; need = 3;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else { cp = 0xFFFD; need = -1; }
    ++i;
    if (need > 0) {
      // Take continuation bytes while they are valid; a maximal ill-formed
      // prefix becomes one U+FFFD and the offending byte starts afresh.
      for (int k = 0; k < need; ++k) {
        const unsigned char c = i < n ? p[i] : 0;
        const unsigned char l = k == 0 ? lo : 0x80, h = k == 0 ? hi : 0xBF;
        if (i >= n || c < l || c > h) { cp = 0xFFFD; break; }
        cp = (cp << 6) | (c & 0x3F);
        ++i;
      }
    } else if (need < 0) {
      cp = 0xFFFD;
    }
    if (cp >= 0x10000) {
      if (w + 2 > capacity) break;
      cp -= 0x10000;
      out[w++] = static_cast<char16_t>(0xD800 + (cp >> 10));
      out[w++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      if (w + 1 > capacity) break;
      out[w++] = static_cast<char16_t>(cp);
    }
  }
  return w;
}

// Bytes that the character starting at s[i] needs, and how many units it takes.
namespace {
int EncodedLength(const char16_t* s, int32_t n, int32_t i, int32_t* units) {
  const char16_t u = s[i];
  *units = 1;
  if (u < 0x80) return 1;
  if (u < 0x800) return 2;
  if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
    *units = 2;
    return 4;
  }
  return 3;  // BMP, or a lone surrogate written as U+FFFD
}

}  // namespace

int32_t Utf16ToUtf8(const char16_t* s, int32_t n, char* out, int32_t capacity) {
  if (out == nullptr || capacity <= 0) return 0;
  int32_t i = 0, w = 0;
  while (i < n) {
    int32_t units;
    const int len = EncodedLength(s, n, i, &units);
    if (w + len + 1 > capacity) break;
    uint32_t cp = s[i];
    if (units == 2) cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
    else if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
    unsigned char* o = reinterpret_cast<unsigned char*>(out + w);
    switch (len) {
      case 1: o[0] = static_cast<unsigned char>(cp); break;
      case 2: o[0] = static_cast<unsigned char>(0xC0 | (cp >> 6)); o[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F)); break;
      case 3:
        o[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
        o[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        break;
      default:
        o[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
        o[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        o[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    }
    w += len;
    i += units;
  }
  out[w] = 0;
  return w;
}

// Longest prefix of s, in units, whose UTF-8 form fits `bytes` bytes.
int32_t Utf16PrefixFitting(const char16_t* s, int32_t n, int32_t bytes) {
  int32_t i = 0, w = 0;
  while (i < n) {
    int32_t units;
    const int len = EncodedLength(s, n, i, &units);
    if (w + len > bytes) break;
    w += len;
    i += units;
  }
  return i;
}

}  // namespace portable
}  // namespace platform
}  // namespace tvr
