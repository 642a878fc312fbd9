// Braille ASCII to Unicode Braille patterns (U+2800..U+283F), for
// `koriva convert --to BRAILLE --unicode-braille`.
//
// North American Braille ASCII gives each of the 64 six-dot cells one
// printable byte from 0x20 to 0x5F; the lower-case letters and 0x60, 0x7B
// to 0x7E are the same cells as their upper-case forms.  A Unicode pattern
// is U+2800 plus the cell's dots, dot n as bit n - 1.
#ifndef KORIVA_CLI_BRAILLE_CELLS_H
#define KORIVA_CLI_BRAILLE_CELLS_H

#include <cstdint>

namespace koriva_cli {

// The dots of each Braille ASCII byte from 0x20 to 0x5F, in byte order.
constexpr unsigned char kBrailleAsciiDots[64] = {
    0x00,  // 0x20    dots none
    0x2E,  // 0x21 !  dots 2-3-4-6
    0x10,  // 0x22 "  dots 5
    0x3C,  // 0x23 #  dots 3-4-5-6
    0x2B,  // 0x24 $  dots 1-2-4-6
    0x29,  // 0x25 %  dots 1-4-6
    0x2F,  // 0x26 &  dots 1-2-3-4-6
    0x04,  // 0x27 '  dots 3
    0x37,  // 0x28 (  dots 1-2-3-5-6
    0x3E,  // 0x29 )  dots 2-3-4-5-6
    0x21,  // 0x2A *  dots 1-6
    0x2C,  // 0x2B +  dots 3-4-6
    0x20,  // 0x2C ,  dots 6
    0x24,  // 0x2D -  dots 3-6
    0x28,  // 0x2E .  dots 4-6
    0x0C,  // 0x2F /  dots 3-4
    0x34,  // 0x30 0  dots 3-5-6
    0x02,  // 0x31 1  dots 2
    0x06,  // 0x32 2  dots 2-3
    0x12,  // 0x33 3  dots 2-5
    0x32,  // 0x34 4  dots 2-5-6
    0x22,  // 0x35 5  dots 2-6
    0x16,  // 0x36 6  dots 2-3-5
    0x36,  // 0x37 7  dots 2-3-5-6
    0x26,  // 0x38 8  dots 2-3-6
    0x14,  // 0x39 9  dots 3-5
    0x31,  // 0x3A :  dots 1-5-6
    0x30,  // 0x3B ;  dots 5-6
    0x23,  // 0x3C <  dots 1-2-6
    0x3F,  // 0x3D =  dots 1-2-3-4-5-6
    0x1C,  // 0x3E >  dots 3-4-5
    0x39,  // 0x3F ?  dots 1-4-5-6
    0x08,  // 0x40 @  dots 4
    0x01,  // 0x41 A  dots 1
    0x03,  // 0x42 B  dots 1-2
    0x09,  // 0x43 C  dots 1-4
    0x19,  // 0x44 D  dots 1-4-5
    0x11,  // 0x45 E  dots 1-5
    0x0B,  // 0x46 F  dots 1-2-4
    0x1B,  // 0x47 G  dots 1-2-4-5
    0x13,  // 0x48 H  dots 1-2-5
    0x0A,  // 0x49 I  dots 2-4
    0x1A,  // 0x4A J  dots 2-4-5
    0x05,  // 0x4B K  dots 1-3
    0x07,  // 0x4C L  dots 1-2-3
    0x0D,  // 0x4D M  dots 1-3-4
    0x1D,  // 0x4E N  dots 1-3-4-5
    0x15,  // 0x4F O  dots 1-3-5
    0x0F,  // 0x50 P  dots 1-2-3-4
    0x1F,  // 0x51 Q  dots 1-2-3-4-5
    0x17,  // 0x52 R  dots 1-2-3-5
    0x0E,  // 0x53 S  dots 2-3-4
    0x1E,  // 0x54 T  dots 2-3-4-5
    0x25,  // 0x55 U  dots 1-3-6
    0x27,  // 0x56 V  dots 1-2-3-6
    0x3A,  // 0x57 W  dots 2-4-5-6
    0x2D,  // 0x58 X  dots 1-3-4-6
    0x3D,  // 0x59 Y  dots 1-3-4-5-6
    0x35,  // 0x5A Z  dots 1-3-5-6
    0x2A,  // 0x5B [  dots 2-4-6
    0x33,  // 0x5C \  dots 1-2-5-6
    0x3B,  // 0x5D ]  dots 1-2-4-5-6
    0x18,  // 0x5E ^  dots 4-5
    0x38,  // 0x5F _  dots 4-5-6
};

constexpr bool EveryCellOnce() {
  bool seen[64] = {};
  for (unsigned char d : kBrailleAsciiDots) {
    if (d >= 64 || seen[d]) return false;
    seen[d] = true;
  }
  return true;
}
static_assert(EveryCellOnce(), "the 64 bytes 0x20..0x5F name the 64 cells, each once");

// The Unicode Braille pattern of one Braille ASCII byte.  A byte that is no
// cell (a control character such as tab or line feed, 0x7F, or a byte from
// 0x80) stands for the code point of the same value.
constexpr uint32_t BrailleCell(unsigned char b) {
  if (b >= 0x60 && b <= 0x7E) b = static_cast<unsigned char>(b - 0x20);
  if (b < 0x20 || b > 0x5F) return b;
  return 0x2800u + kBrailleAsciiDots[b - 0x20];
}

}  // namespace koriva_cli

#endif  // KORIVA_CLI_BRAILLE_CELLS_H
