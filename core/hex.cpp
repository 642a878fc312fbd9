#include "core/hex.h"

namespace tvr {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

long ParseHex(const char* s, int32_t maxChars) {
  int32_t n = 0;
  while (n < maxChars && s[n] != 0) ++n;
  int32_t i = 0;
  while (i < n && IsSpace(s[i])) ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // strtol takes "0x" as a prefix only when a hex digit follows it;
  // otherwise the "0" is the number and reading stops at the "x".
  if (i + 2 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') && HexDigit(s[i + 2]) >= 0)
    i += 2;
  long value = 0;
  for (; i < n; ++i) {
    const int d = HexDigit(s[i]);
    if (d < 0) break;
    value = value * 16 + d;
  }
  return negative ? -value : value;
}

}  // namespace tvr
