// The portable converters behind platform/utf8.h, also used by the Windows
// layer to find where a cut falls and by the tests as a reference.
#ifndef TVR_PLATFORM_UTF8_PORTABLE_H
#define TVR_PLATFORM_UTF8_PORTABLE_H

#include <cstdint>

namespace tvr {
namespace platform {
namespace portable {

int32_t Utf8ToUtf16(const char* s, int32_t n, char16_t* out, int32_t capacity);
int32_t Utf16ToUtf8(const char16_t* s, int32_t n, char* out, int32_t capacity);
int32_t Utf16PrefixFitting(const char16_t* s, int32_t n, int32_t bytes);

}  // namespace portable
}  // namespace platform
}  // namespace tvr

#endif  // TVR_PLATFORM_UTF8_PORTABLE_H
