// The portable converters behind platform/utf8.h, also used by the Windows
// layer to find where a cut falls and by the tests as a reference.
#ifndef TVR_PLATFORM_UTF8_PORTABLE_H
#define TVR_PLATFORM_UTF8_PORTABLE_H

#include <cstddef>
#include <cstdint>

namespace tvr {
namespace platform {
namespace portable {

int32_t Utf8ToUtf16(const char* s, int32_t n, char16_t* out, int32_t capacity);
int32_t Utf16ToUtf8(const char16_t* s, int32_t n, char* out, int32_t capacity);
int32_t Utf16PrefixFitting(const char16_t* s, int32_t n, int32_t bytes);
// Utf8ToUtf16's runs of well-formed text, 64 bytes at a time, alone: from
// `s`, while at least kUtf8BlockReach of the `n` bytes and kUtf8Block
// units of room are left, and stopping before a block's first character
// it does not take (ill-formed, or of four bytes).  Each block takes the
// characters that start in its 64 bytes (platform/utf8_block.h).  Returns
// the bytes taken, `units` the units written; the units after them, up
// to `capacity`, may have been written too.
int32_t Utf8BlocksToUtf16(const char* s, int32_t n, char16_t* out, int32_t capacity, int32_t& units);
// Where the UTF-8 character of each of the `n` units at `s` began, the
// first at `from`: units outside the surrogates (as Utf8BlocksToUtf16
// writes them), so a unit's bytes are 1, 2 or 3 by its value.
void Utf8OffsetsOf(const char16_t* s, std::size_t n, uint64_t from, uint64_t* offsets);
// Encodes the `n` units at `s`, none of them a surrogate, into `out`, which
// holds 3 n + kUtf8EncodingSlack bytes: the stores reach that far past the
// bytes written.  Returns the bytes written; no terminator.
constexpr int32_t kUtf8EncodingSlack = 16;
int32_t EncodeUtf8OutsideSurrogates(const char16_t* s, std::size_t n, char* out);

}  // namespace portable
}  // namespace platform
}  // namespace tvr

#endif  // TVR_PLATFORM_UTF8_PORTABLE_H
