// TvrCode, the internal 8-bit code that every conversion passes through.
//
// A syllable is zero or more consonant codes (0x7A..0xA1) followed by one
// vowel code (0x64..0x76); 0x64 after a consonant is the inherent vowel.  A
// consonant code not followed by a vowel code is a dead consonant.  0x5E is
// the joiner (dead consonant + 0x5E = chillu; 0x68 0x5E = half-u), 0x5F the
// separator.  0x20..0x43 are punctuation and signs, 0x4A..0x53 the digits,
// 0x01..0x1F control characters.  A UTF-16 unit with no code of its own
// travels as an escape: 0xFF and four upper-case hexadecimal digits.
#ifndef TVR_CORE_TVRCODE_H
#define TVR_CORE_TVRCODE_H

#include <cstdint>

#include "core/step_loop.h"

namespace tvr {

// Codes the converters refer to by name.
enum : unsigned char {
  kTvrSpace = 0x20,
  kTvrQuote = 0x22,
  kTvrApostrophe = 0x27,
  kTvrHyphen = 0x2D,
  kTvrFullStop = 0x2E,
  kTvrLeftQuote = 0x3C,
  kTvrTilde = 0x40,
  kTvrDigitZero = 0x4A,
  kTvrDigitNine = 0x53,
  kTvrAnusvara = 0x58,
  kTvrVisarga = 0x59,
  kTvrJoiner = 0x5E,
  kTvrSeparator = 0x5F,
  kTvrVowelA = 0x64,  // the inherent vowel after a consonant
  kTvrVowelU = 0x68,
  kTvrVowelLast = 0x76,
  kTvrKa = 0x7A,
  kTvrYa = 0x95,
  kTvrRa = 0x96,
  kTvrRra = 0x97,
  kTvrVa = 0x9D,
  kTvrHa = 0xA1,
  kTvrEscape = 0xFF,
};

// Bytes of an escape: 0xFF and four hexadecimal digits.
constexpr int32_t kEscapeLength = 5;

inline bool IsVowelCode(unsigned char b) { return b >= 0x64 && b <= 0x76; }
// 0x7A..0xA1 (the unassigned 0x8F, 0x98, 0x9C included), 0xDD and 0xE1;
// not 0xDC.
inline bool IsConsonantCode(unsigned char b) { return (b >= 0x7A && b <= 0xA1) || b == 0xDD || b == 0xE1; }
inline bool IsLetterCode(unsigned char b) { return IsConsonantCode(b) || IsVowelCode(b); }
inline bool IsDigitCode(unsigned char b) { return b >= kTvrDigitZero && b <= kTvrDigitNine; }

// Writes the escape of `unit` (0xFF + "%4.4X") into out[0..4]; no terminator.
inline void WriteEscape(char16_t unit, char* out) {
  static const char kHex[] = "0123456789ABCDEF";
  out[0] = static_cast<char>(kTvrEscape);
  out[1] = kHex[(unit >> 12) & 0xF];
  out[2] = kHex[(unit >> 8) & 0xF];
  out[3] = kHex[(unit >> 4) & 0xF];
  out[4] = kHex[unit & 0xF];
}

// The value of each digit the readers write in an escape (0-9 A-F), and
// kNotWrittenDigit for every other byte, the terminator among them.
constexpr uint8_t kNotWrittenDigit = 0x10;
struct WrittenDigits {
  uint8_t value[256];
};
constexpr WrittenDigits MakeWrittenDigits() {
  WrittenDigits d{};
  for (int b = 0; b < 256; ++b)
    d.value[b] = b >= '0' && b <= '9' ? static_cast<uint8_t>(b - '0')
                 : b >= 'A' && b <= 'F' ? static_cast<uint8_t>(b - 'A' + 10)
                                        : kNotWrittenDigit;
  return d;
}
inline constexpr WrittenDigits kWrittenDigits = MakeWrittenDigits();

// The value of the four digits after the 0xFF at `escape` where they are
// all 0-9 A-F, else -1; reads nothing past the first byte that is not such
// a digit (so nothing past the terminator).  One look-up a digit, no
// branch on which kind it is.
inline int32_t WrittenEscapeValue(const char* escape) {
  int32_t value = 0;
  for (int32_t i = 1; i < kEscapeLength; ++i) {
    const uint8_t d = kWrittenDigits.value[static_cast<unsigned char>(escape[i])];
    if (d == kNotWrittenDigit) return -1;
    value = value * 16 + d;
  }
  return value;
}

// Whether the escape at `escape` is one WriteEscape writes: four upper-case
// hexadecimal digits, not all zero (ReadEscapeUnit gives a unit, and
// WriteEscape of it gives the same digits).
inline bool IsWrittenEscape(const char* escape) { return WrittenEscapeValue(escape) > 0; }

// ReadEscapeUnit of an escape in any other form than four digits 0-9 A-F.
char16_t ReadEscapeUnitAsText(const char* escape);

// The UTF-16 unit an escape stands for: the (at most four) bytes after the
// 0xFF at `escape`, stopping early at the text's terminator, read as base 16
// the way strtol does, low 16 bits.  0 means the escape writes nothing.
// Readers always advance by kEscapeLength, whatever was read.
//
// Four digits 0-9 A-F, the form the readers write, hold no white space,
// sign or "0x" for strtol to skip: their value is the unit.  Any other form
// goes to ReadEscapeUnitAsText.
inline char16_t ReadEscapeUnit(const char* escape) {
  const int32_t value = WrittenEscapeValue(escape);
  return value >= 0 ? static_cast<char16_t>(value) : ReadEscapeUnitAsText(escape);
}

// Copies the escape at `at` unchanged (fewer digits where the text ends
// first); it always counts as kEscapeLength bytes.
inline int32_t CopyEscape(const char* at, Piece<char>& piece) {
  int32_t n = 1;
  while (n < kEscapeLength && at[n] != 0) ++n;
  piece.Append(at, n);
  return kEscapeLength;
}

}  // namespace tvr

#endif  // TVR_CORE_TVRCODE_H
