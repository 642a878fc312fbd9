// The "#hhhh;" escape of the ASCII input schemes (MALTRANS text and the
// phonetic keyboard): a '#', one to four hexadecimal digits and a ';' stand
// for one UTF-16 code unit that has no TvrCode code of its own.
#ifndef TVR_TRANSLIT_HASH_ESCAPE_H
#define TVR_TRANSLIT_HASH_ESCAPE_H

#include <cstdint>

#include "core/step_loop.h"
#include "core/tvrcode.h"
#include "core/hex.h"

namespace tvr {
namespace translit {

// Most characters an escape holds between its '#' and its ';'.
constexpr int32_t kMaxHashEscapeText = 4;

// `at` points at a '#'.  When a ';' follows within kMaxHashEscapeText + 1
// characters, the text between is read as base 16 (strtol rules), and its
// low 16 bits, unless zero, go into `piece` as the TvrCode escape (0xFF and
// four upper-case digits); the result is the number of characters taken,
// '#' and ';' included.  Otherwise the result is 0 and `piece` is untouched.
//
// The search for the ';' stops after five characters: a ';' further away
// can never make an escape, and looking further would make a text full of
// '#' cost time quadratic in its length.
// Whether ReadHashEscape at `at` (a '#') finds the ';' of an escape.
inline bool HashEscapeFollows(const char* at) {
  for (int32_t i = 1; i <= kMaxHashEscapeText + 1 && at[i] != 0; ++i)
    if (at[i] == ';') return true;
  return false;
}

inline int32_t ReadHashEscape(const char* at, Piece<char>& piece) {
  int32_t semicolon = 0;
  for (int32_t i = 1; i <= kMaxHashEscapeText + 1 && at[i] != 0; ++i) {
    if (at[i] == ';') {
      semicolon = i;
      break;
    }
  }
  if (semicolon == 0) return 0;
  const long value = ParseHex(at + 1, semicolon - 1);
  const char16_t unit = static_cast<char16_t>(static_cast<unsigned long>(value) & 0xFFFFu);
  if (unit != 0) {
    char escape[kEscapeLength];
    WriteEscape(unit, escape);
    piece.Append(escape, kEscapeLength);
  }
  return semicolon + 1;
}

}  // namespace translit
}  // namespace tvr

#endif  // TVR_TRANSLIT_HASH_ESCAPE_H
