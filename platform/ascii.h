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

// The position of `word` among the space-separated words of `list`, ASCII
// case ignored, or -1 (an empty word is never found).
inline int AsciiWordIndex(const char* list, const char* word) {
  int index = 0;
  for (const char* p = list; *p != 0;) {
    while (*p == ' ') ++p;
    const char* end = p;
    while (*end != 0 && *end != ' ') ++end;
    if (end == p) break;
    const char* w = word;
    const char* q = p;
    while (q < end && *w != 0 && AsciiUpper(*w) == AsciiUpper(*q)) ++w, ++q;
    if (q == end && *w == 0) return index;
    ++index;
    p = end;
  }
  return -1;
}

}  // namespace platform
}  // namespace tvr

#endif  // TVR_PLATFORM_ASCII_H
