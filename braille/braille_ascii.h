// Braille ASCII to Unicode Braille patterns (U+2800..U+283F), for showing
// the Braille writer's output on a screen.
//
// North American Braille ASCII gives each of the 64 six-dot cells one
// printable byte from 0x20 to 0x5F; the lower-case letters and 0x60, 0x7B
// to 0x7E are read as the same cells as their upper-case forms.  In a
// Unicode pattern, dot n is bit n - 1 of the offset from U+2800.
//
// Header only, so that programs outside the library (the command-line tool)
// can use it.
#ifndef TVR_BRAILLE_BRAILLE_ASCII_H
#define TVR_BRAILLE_BRAILLE_ASCII_H

#include <string>

namespace tvr {
namespace detail {

// The Braille ASCII byte of every cell, in the order of the Unicode
// patterns: character i is the cell whose dots are the bits of i.
constexpr char kBrailleAsciiByPattern[] = " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";
static_assert(sizeof kBrailleAsciiByPattern == 65, "one byte for each of the 64 cells");

struct BrailleAsciiPatterns {
  unsigned char dots[64];  // by byte - 0x20
};

constexpr BrailleAsciiPatterns MakeBrailleAsciiPatterns() {
  BrailleAsciiPatterns t{};
  for (int i = 0; i < 64; ++i) t.dots[kBrailleAsciiByPattern[i] - 0x20] = static_cast<unsigned char>(i);
  return t;
}

constexpr bool EveryByteOnce() {
  bool seen[64] = {};
  for (int i = 0; i < 64; ++i) {
    const int b = kBrailleAsciiByPattern[i] - 0x20;
    if (b < 0 || b >= 64 || seen[b]) return false;
    seen[b] = true;
  }
  return true;
}
static_assert(EveryByteOnce(), "the 64 cells take the 64 bytes 0x20..0x5F, each once");

inline constexpr BrailleAsciiPatterns kBrailleAsciiPatterns = MakeBrailleAsciiPatterns();

}  // namespace detail

// The Unicode Braille pattern of one Braille ASCII byte.  A byte that is no
// cell (a control character such as tab or line feed, 0x7F, or a byte from
// 0x80) is returned unchanged, as the code unit of the same value.
constexpr char16_t BrailleAsciiCell(unsigned char b) {
  if (b >= 0x60 && b <= 0x7E) b = static_cast<unsigned char>(b - 0x20);
  if (b < 0x20 || b > 0x5F) return static_cast<char16_t>(b);
  return static_cast<char16_t>(0x2800 + detail::kBrailleAsciiPatterns.dots[b - 0x20]);
}

// `ascii` (zero-terminated) as Unicode Braille patterns in `out`, one code
// unit for each byte.
inline void BrailleAsciiToUnicode(const char* ascii, std::u16string& out) {
  out.clear();
  if (ascii == nullptr) return;
  for (const char* p = ascii; *p != 0; ++p) out.push_back(BrailleAsciiCell(static_cast<unsigned char>(*p)));
}

}  // namespace tvr

#endif  // TVR_BRAILLE_BRAILLE_ASCII_H
