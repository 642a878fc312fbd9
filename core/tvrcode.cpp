/*
 * Decodes escapes that lack four upper-case hexadecimal digits.
 */
#include "core/tvrcode.h"

#include "core/hex.h"

namespace tvr {

char16_t ReadEscapeUnitAsText(const char* escape) {
  // A negative value wraps: -1 gives 0xFFFF.
  return static_cast<char16_t>(static_cast<unsigned long>(ParseHex(escape + 1, 4)) & 0xFFFFu);
}

}  // namespace tvr
