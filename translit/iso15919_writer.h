// The writing step shared by the two ISO 15919 forms: the UTF-16
// romanization (CTvrCode_iso15919) and the 8-bit font encoding
// (CTvrCode_iso15919Ansi).  They differ in their table, in their unit, in
// which consonants the colon keeps apart from a following h (the aspirate
// set), and in how an escape is written; `Form` says each.
//
// The colon rule: where two neighbouring spellings would read as one
// letter, a colon stands between them: 'k:h' is ക + ഹ, not ഖ; 'a:i' and
// 'a:u' are the vowel a followed by i or u, not the diphthongs ai and au.
//
//   struct Form {
//     using Unit = ...;                                   output unit
//     static const Record* Find(const Table&, const char* at);
//     static void AppendValue(const Record&, Piece<Unit>&); the spelling
//     static int32_t KeyLength(const Record&);             TvrCode bytes matched
//     static bool IsAspirateBase(unsigned char code);      the aspirate set
//     static void WriteEscape(char16_t unit, Piece<Unit>&); an escape's unit
//   };
#ifndef TVR_TRANSLIT_ISO15919_WRITER_H
#define TVR_TRANSLIT_ISO15919_WRITER_H

#include <cstdint>

#include "core/step_loop.h"
#include "core/tvrcode.h"

namespace tvr {
namespace translit {

constexpr unsigned char kIsoVowelI = 0x66;

// Where the escape at `escape` is one WriteEscape writes (IsWrittenEscape:
// four upper-case hexadecimal digits, not all zero), its unit as
// ReadEscapeUnit reads it, without the general reading (no sign, no prefix,
// no terminator to look for); otherwise 0.
struct WrittenEscapes {
  uint8_t digit[256];  // 0..15 for 0..9 and A..F, 16 for any other code
  constexpr WrittenEscapes() : digit() {
    for (int c = 0; c < 256; ++c) digit[c] = 16;
    for (int c = '0'; c <= '9'; ++c) digit[c] = static_cast<uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) digit[c] = static_cast<uint8_t>(c - 'A' + 10);
  }
};
constexpr WrittenEscapes kWrittenEscapes;

inline char16_t WrittenEscapeUnit(const char* escape) {
  const uint8_t* d = kWrittenEscapes.digit;
  const unsigned d1 = d[static_cast<unsigned char>(escape[1])], d2 = d[static_cast<unsigned char>(escape[2])];
  const unsigned d3 = d[static_cast<unsigned char>(escape[3])], d4 = d[static_cast<unsigned char>(escape[4])];
  if ((d1 | d2 | d3 | d4) > 15) return 0;
  return static_cast<char16_t>((d1 << 12) | (d2 << 8) | (d3 << 4) | d4);
}

template <class Form, class Table>
int32_t Iso15919WriteStep(const Table& table, const char* at, Piece<typename Form::Unit>& piece) {
  using Unit = typename Form::Unit;
  static const Unit kColonH[] = {':', 'h'};
  static const Unit kColonI[] = {':', 'i'};
  static const Unit kColonU[] = {':', 'u'};
  const unsigned char b = static_cast<unsigned char>(at[0]);
  if (const auto* r = Form::Find(table, at)) {
    Form::AppendValue(*r, piece);
    const int32_t n = Form::KeyLength(*r);
    const unsigned char next = static_cast<unsigned char>(at[n]);
    if (next == kTvrHa && Form::IsAspirateBase(b)) {
      piece.Append(kColonH, 2);
      return n + 1;
    }
    if (b == kTvrVowelA && n == 1 && next == kIsoVowelI) {
      piece.Append(kColonI, 2);
      return 2;
    }
    if (b == kTvrVowelA && n == 1 && next == kTvrVowelU) {
      piece.Append(kColonU, 2);
      return 2;
    }
    return n;
  }
  if (b < 0x20) return CopyControlRun(at, piece);
  if (b == kTvrEscape) {
    Form::WriteEscape(ReadEscapeUnit(at), piece);
    return kEscapeLength;
  }
  return 1;  // a code the romanization does not spell
}

}  // namespace translit
}  // namespace tvr

#endif  // TVR_TRANSLIT_ISO15919_WRITER_H
