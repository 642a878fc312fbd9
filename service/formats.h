// The twelve format names, in one list that decides how a text is measured,
// how an output is terminated and in which unit capacities are counted.
#ifndef TVR_SERVICE_FORMATS_H
#define TVR_SERVICE_FORMATS_H

#include <cstdint>

#include "service/routes.h"

namespace tvr {

enum class Format : int8_t {
  MalTrans,
  TvrKbd,
  Inscript,
  TvrCode,
  Ansi,
  Unicode,
  Utf8,
  CollCode,
  Iso15919Ansi,
  Iso15919,
  Iso15919Utf8,
  Braille,
  Unknown = -1,
};
constexpr int kFormatCount = 12;

// What a format is and how it is read and written: one row per Format, in
// its order (formats.cpp).  A null route: the format has no such role.
struct FormatDescriptor {
  const char* name;         // the name TvrConvert takes
  const char* aliases;      // other names the tool and streams take, space separated
  int unitBytes;            // 2: UTF-16 text, 1: bytes
  bool comparable;          // may be an operand of the comparison
  bool asciiDigits;         // spells Malayalam and Western digits alike as ASCII digits
  WholeReader readWhole;    // TvrConvert's input stage (pipeline.cpp)
  WholeWriter writeWhole;   // TvrConvert's output stage
  StreamReader readStream;  // a stream's reading stages (stream_routes.cpp)
  StreamWriter writeStream; // a stream's writing stages
  const char* textForm;     // how the koriva tool reads and writes it
  const char* description;  // one line
};
extern const FormatDescriptor kFormatDescriptors[kFormatCount];

const char* FormatName(Format f);

// "UNICODE", "COLLCODE" and "ISO15919" hold UTF-16 text; the rest bytes.
inline bool IsUtf16Format(Format f) { return kFormatDescriptors[static_cast<int>(f)].unitBytes == 2; }

// What the table allows a format (false for Unknown).
inline bool CanRead(Format f) { return f != Format::Unknown && kFormatDescriptors[static_cast<int>(f)].readWhole; }
inline bool CanWrite(Format f) { return f != Format::Unknown && kFormatDescriptors[static_cast<int>(f)].writeWhole; }
inline bool CanCompare(Format f) { return f != Format::Unknown && kFormatDescriptors[static_cast<int>(f)].comparable; }
// Whether the digits option (TVR_KEY_DIGITS) decides what the format's
// ASCII digits mean.
inline bool SpellsDigitsInAscii(Format f) {
  return f != Format::Unknown && kFormatDescriptors[static_cast<int>(f)].asciiDigits;
}

// The format a name denotes, compared without regard to ASCII case; Unknown
// for any other name (and for null).
Format FindFormat(const char* name);

// The same, also taking the aliases.
Format FindFormatOrAlias(const char* name);

inline bool IsKnownFormat(const char* name) { return FindFormat(name) != Format::Unknown; }

// Length of a text of the format up to its terminator, in its units.
int32_t MeasureText(const void* text, Format f);

// 20 units per input unit and 4096 more: room for every intermediate text.
// Computed in 64 bits: a text longer than about 107 million units needs more
// than a 32-bit size can say, and callers treat that as out of memory.
inline int64_t RequiredBufferSize(int64_t n) { return 20 * n + 4096; }
constexpr int64_t kMaxBufferSize = 0x7FFFFFFF;

}  // namespace tvr

#endif  // TVR_SERVICE_FORMATS_H
