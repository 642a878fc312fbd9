// One character at a time, UTF-8 <-> UTF-16: the rules every UTF-8 path of
// the library shares (the whole-text conversions in utf8.cpp and the stream
// stages).  Ill-formed UTF-8 becomes U+FFFD, one for each maximal ill-formed
// subpart (the Unicode standard's recommended practice); a lone surrogate
// is written as U+FFFD.
#ifndef TVR_PLATFORM_UTF8_SEQUENCE_H
#define TVR_PLATFORM_UTF8_SEQUENCE_H

#include <cstddef>
#include <cstdint>

namespace tvr {
namespace platform {

// Longest UTF-8 sequence, in bytes.
constexpr int32_t kMaxUtf8Sequence = 4;

// Decodes the character at p[0] (with `available` >= 1 bytes there) into
// `out` (one or two units).  Returns the bytes taken; `units` receives the
// units written and `replaced` whether they are a U+FFFD for ill-formed
// input.  Reads at most kMaxUtf8Sequence bytes and never past `available`.
inline int32_t DecodeUtf8Sequence(const unsigned char* p, std::size_t available, char16_t* out, int32_t& units,
                                  bool& replaced) {
  const unsigned char b = p[0];
  uint32_t cp;
  int need;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (b < 0x80) {
    out[0] = b;
    units = 1;
    replaced = false;
    return 1;
  }
  if (b >= 0xC2 && b <= 0xDF) {
    cp = b & 0x1F;
    need = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    cp = b & 0x0F;
    need = 2;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    cp = b & 0x07;
    need = 3;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    out[0] = 0xFFFD;
    units = 1;
    replaced = true;
    return 1;
  }
  // Take continuation bytes while they are valid; a maximal ill-formed
  // prefix becomes one U+FFFD and the offending byte starts afresh.
  std::size_t i = 1;
  for (int k = 0; k < need; ++k, ++i) {
    const unsigned char l = k == 0 ? lo : 0x80, h = k == 0 ? hi : 0xBF;
    if (i >= available || p[i] < l || p[i] > h) {
      out[0] = 0xFFFD;
      units = 1;
      replaced = true;
      return static_cast<int32_t>(i);
    }
    cp = (cp << 6) | (p[i] & 0x3Fu);
  }
  replaced = false;
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    units = 2;
  } else {
    out[0] = static_cast<char16_t>(cp);
    units = 1;
  }
  return static_cast<int32_t>(i);
}

// The UTF-8 length of the character at s[0] (with `available` >= 1 units
// there), and in `units` how many units it takes (2 for a surrogate pair).
inline int32_t Utf8LengthOf(const char16_t* s, std::size_t available, int32_t& units) {
  const char16_t u = s[0];
  units = 1;
  if (u < 0x80) return 1;
  if (u < 0x800) return 2;
  if (u >= 0xD800 && u <= 0xDBFF && available >= 2 && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
    units = 2;
    return 4;
  }
  return 3;  // BMP, or a lone surrogate written as U+FFFD
}

// Encodes the character at s[0] into `out` (at most 4 bytes).  Returns the
// units taken; `bytes` receives the bytes written and `replaced` whether a
// lone surrogate became U+FFFD.
inline int32_t EncodeUtf8Sequence(const char16_t* s, std::size_t available, unsigned char* o, int32_t& bytes,
                                  bool& replaced) {
  int32_t units;
  const int32_t len = Utf8LengthOf(s, available, units);
  uint32_t cp = s[0];
  replaced = false;
  if (units == 2) {
    cp = 0x10000 + ((cp - 0xD800) << 10) + (s[1] - 0xDC00u);
  } else if (cp >= 0xD800 && cp <= 0xDFFF) {
    cp = 0xFFFD;
    replaced = true;
  }
  switch (len) {
    case 1:
      o[0] = static_cast<unsigned char>(cp);
      break;
    case 2:
      o[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
      o[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
      break;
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
  bytes = len;
  return units;
}

}  // namespace platform
}  // namespace tvr

#endif  // TVR_PLATFORM_UTF8_SEQUENCE_H
