// Locale-independent ASCII case handling, used for format names and
// property values.  The library never reads or changes the host's locale.
#ifndef TVR_PLATFORM_ASCII_H
#define TVR_PLATFORM_ASCII_H

namespace tvr {
namespace platform {

inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool AsciiEqualsIgnoreCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (AsciiUpper(*a) != AsciiUpper(*b)) return false;
    if (*a == 0) return true;
  }
}

}  // namespace platform
}  // namespace tvr

#endif  // TVR_PLATFORM_ASCII_H
