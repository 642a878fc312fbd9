// What ASCII digits mean in the formats that spell Malayalam and Western
// digits alike as ASCII digits (ANSI, MALTRANS, the ISO 15919 formats and
// the keyboards).  By default their readers read ASCII digits as Malayalam
// digits (TvrCode 0x4A..0x53) and their writers write both kinds as ASCII
// digits.  With the digits option WESTERN, ASCII digits are Western digits
// both ways: these two TvrCode -> TvrCode steps run after such a format's
// reader and before such a format's writer.
#ifndef TVR_SERVICE_WESTERN_DIGITS_H
#define TVR_SERVICE_WESTERN_DIGITS_H

#include <cstdint>

#include "core/step_loop.h"
#include "core/tvrcode.h"

namespace tvr {

// After reading: a digit is the Western digit of its value, an escape.
inline int32_t WesternDigitsRead(const char* at, Piece<char>& piece) {
  const unsigned char b = static_cast<unsigned char>(*at);
  if (IsDigitCode(b)) {
    WriteEscape(static_cast<char16_t>(u'0' + (b - kTvrDigitZero)), piece.units + piece.length);
    piece.length += kEscapeLength;
    return 1;
  }
  if (b == kTvrEscape) return CopyEscape(at, piece);
  piece.Push(*at);
  return 1;
}

// Before writing: the escape of a Western digit is written as the digit,
// which these formats spell as the ASCII digit.
inline int32_t WesternDigitsWrite(const char* at, Piece<char>& piece) {
  const unsigned char b = static_cast<unsigned char>(*at);
  if (b == kTvrEscape) {
    const char16_t unit = ReadEscapeUnit(at);
    if (unit >= u'0' && unit <= u'9') {
      piece.Push(static_cast<char>(kTvrDigitZero + (unit - u'0')));
      return kEscapeLength;
    }
    return CopyEscape(at, piece);
  }
  piece.Push(*at);
  return 1;
}

}  // namespace tvr

#endif  // TVR_SERVICE_WESTERN_DIGITS_H
