// Base-16 reading with the rules of the C library's strtol(s, &end, 16),
// bounded to a given number of characters and independent of the locale.
#ifndef TVR_CORE_HEX_H
#define TVR_CORE_HEX_H

#include <cstdint>

namespace tvr {

// Reads at most `maxChars` characters of `s` (fewer if a zero byte comes
// first) as strtol does in base 16: optional leading white space (space,
// \t \n \v \f \r), an optional sign, an optional "0x"/"0X" prefix, then hex
// digits up to the first other character.  No digits give 0.  The sign
// negates the value (so "-1" gives -1, whose low 16 bits are 0xFFFF).
long ParseHex(const char* s, int32_t maxChars);

}  // namespace tvr

#endif  // TVR_CORE_HEX_H
