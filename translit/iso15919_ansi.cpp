// CTvrCode_iso15919Ansi: the conversion steps.  The pairs are in
// iso15919_ansi_tables.cpp.
#include "translit/iso15919_ansi.h"

#include "core/step_loop.h"
#include "core/tvrcode.h"
#include "translit/iso15919_tables.h"

namespace tvr {
namespace {

// Consonants whose spelling followed by "h" would read as another letter:
// k, g, c, j, ṭ, ḍ, t, d, p, b (their aspirates), and ch, ś, s.
bool IsAspirateBase(unsigned char b) {
  switch (b) {
    case 0x7A: case 0x7C: case 0x7F: case 0x80: case 0x81: case 0x84: case 0x86:
    case 0x89: case 0x8B: case 0x90: case 0x92: case 0x9E: case 0xA0:
      return true;
    default:
      return false;
  }
}

constexpr unsigned char kVowelI = 0x66;

}  // namespace

void CTvrCode_iso15919Ansi::Fill() {
  if (!romanizationTable.ForwardRecords().empty()) return;
  romanizationTable.AddPairs(kIsoAnsiHalfU);
  romanizationTable.AddPairs(kIsoAnsiRomanization);
}

int32_t CTvrCode_iso15919Ansi::FromTvrCode(const char* input, int32_t length, char* output, int32_t capacity) const {
  return RunSteps(input, length, output, capacity,
                  [this](const char* at, Piece<char>& piece) { return WriteStep(at, piece); });
}

int32_t CTvrCode_iso15919Ansi::WriteStep(const char* at, Piece<char>& piece) const {
  const unsigned char b = static_cast<unsigned char>(at[0]);
  if (const SConversionByte2Byte* r = romanizationTable.FindForward(at)) {
    piece.Append(r->value, r->valueLength);
    const int32_t n = r->keyLength;
    const unsigned char next = static_cast<unsigned char>(at[n]);
    // The colon keeps apart letters that would read as one (k:h, a:i, a:u).
    if (next == kTvrHa && IsAspirateBase(b)) {
      piece.Append(":h", 2);
      return n + 1;
    }
    if (b == kTvrVowelA && n == 1 && next == kVowelI) {
      piece.Append(":i", 2);
      return 2;
    }
    if (b == kTvrVowelA && n == 1 && next == kTvrVowelU) {
      piece.Append(":u", 2);
      return 2;
    }
    return n;
  }
  if (b < 0x20) return CopyControlRun(at, piece);
  if (b == kTvrEscape) {
    // A character of the font's own range travels as its byte; one that
    // no byte can carry becomes a question mark.
    const char16_t unit = ReadEscapeUnit(at);
    piece.Push(unit >= 1 && unit <= 0xFF ? static_cast<char>(unit) : '?');
    return kEscapeLength;
  }
  return 1;  // a code this encoding does not spell
}

int32_t CTvrCode_iso15919Ansi::ToTvrCode(const char* input, int32_t length, char* output, int32_t capacity) const {
  return RunSteps(input, length, output, capacity,
                  [this](const char* at, Piece<char>& piece) { return ReadStep(at, piece); });
}

int32_t CTvrCode_iso15919Ansi::ReadStep(const char* at, Piece<char>& piece) const {
  if (const SConversionByte2Byte* r = romanizationTable.FindReverse(at)) {
    piece.Append(r->value, r->valueLength);
    return r->keyLength;
  }
  const unsigned char b = static_cast<unsigned char>(at[0]);
  if (b >= 0x80) return 1;  // a glyph byte without a letter: dropped
  if (b >= 0x20) {          // ASCII without a pair (capitals among it): escaped
    char escape[kEscapeLength];
    WriteEscape(b, escape);
    piece.Append(escape, kEscapeLength);
    return 1;
  }
  return CopyControlRun(at, piece);
}

}  // namespace tvr
