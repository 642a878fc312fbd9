// UTF-8 <-> UTF-16 conversion for the "UTF-8" and "ISO15919_UTF_8" formats.
//
// Decoding is lenient: each maximal ill-formed subsequence (the practice
// the Unicode standard recommends) becomes one U+FFFD and decoding goes on; characters beyond the BMP become surrogate pairs.
// Encoding writes a lone surrogate as U+FFFD and never cuts a character: it
// stops after the last whole character that fits.
#ifndef TVR_PLATFORM_UTF8_H
#define TVR_PLATFORM_UTF8_H

#include <cstdint>

namespace tvr {
namespace platform {

// Decodes the `n` bytes at `s` (no terminator needed, none written) into at
// most `capacity` units at `out`.  Returns the number of units written.
// n bytes never decode to more than n units.
int32_t Utf8ToUtf16(const char* s, int32_t n, char16_t* out, int32_t capacity);

// Encodes the `n` units at `s` into `out`, which holds `capacity` bytes
// including the terminator that is always written (when capacity >= 1).
// Returns the number of bytes written before the terminator.
int32_t Utf16ToUtf8(const char16_t* s, int32_t n, char* out, int32_t capacity);

}  // namespace platform
}  // namespace tvr

#endif  // TVR_PLATFORM_UTF8_H
