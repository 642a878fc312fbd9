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

// Whether the escape at `escape` is one WriteEscape writes: four upper-case
// hexadecimal digits, not all zero (ReadEscapeUnit gives a unit, and
// WriteEscape of it gives the same digits).  Without a branch on which kind
// each digit is; nothing past the terminator is read.
inline bool IsWrittenEscape(const char* escape) {
  unsigned digits = 1, zeros = 0;
  for (int32_t i = 1; i < kEscapeLength; ++i) {
    const unsigned c = static_cast<unsigned char>(escape[i]);
    if (c == 0) return false;
    digits &= (c - '0' < 10u) | (c - 'A' < 6u);
    zeros += c == '0';
  }
  return digits != 0 && zeros < kEscapeLength - 1;
}

// ReadEscapeUnit of an escape in any other form than four digits 0-9 A-F.
char16_t ReadEscapeUnitAsText(const char* escape);

// The UTF-16 unit an escape stands for: the (at most four) bytes after the
// 0xFF at `escape`, stopping early at the text's terminator, read as base 16
// the way strtol does, low 16 bits.  0 means the escape writes nothing.
// Readers always advance by kEscapeLength, whatever was read.
//
// Four digits 0-9 A-F, the form the readers write, hold no white space,
// sign or "0x" for strtol to skip: they are read here, without a branch on
// which kind each digit is.  The terminator, or any byte that is not such
// a digit, hands the escape to ReadEscapeUnitAsText; nothing past the
// terminator is read.
inline char16_t ReadEscapeUnit(const char* escape) {
  unsigned value = 0, digits = 1;
  for (int32_t i = 1; i < kEscapeLength; ++i) {
    const unsigned c = static_cast<unsigned char>(escape[i]);
    if (c == 0) return ReadEscapeUnitAsText(escape);
    const unsigned letter = c - 'A' < 6u;  // A-F: the low four bits are 1-6
    digits &= (c - '0' < 10u) | letter;
    value = value * 16 + (c & 0xFu) + 9 * letter;
  }
  return digits ? static_cast<char16_t>(value) : ReadEscapeUnitAsText(escape);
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
