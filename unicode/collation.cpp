// Steps of the collation converter.
#include "unicode/collation.h"

#include "core/step_loop.h"
#include "core/tvrcode.h"

namespace tvr {

int32_t CTvrCode_CollCode::FromTvrCode(const char* input, int32_t length, char16_t* output, int32_t capacity) const {
  return RunSteps(
      input, length, output, capacity, [this](const char* at, Piece<char16_t>& piece) { return WriteStep(at, piece); },
      [this](char b) { return unitByCode_[static_cast<unsigned char>(b)]; });
}

int32_t CTvrCode_CollCode::WriteStep(const char* at, Piece<char16_t>& piece) const {
  if (const int32_t n = writeTable_.Take(at, piece)) return n;
  return GeneralWriteStep(at, piece);
}

void CTvrCode_CollCode::BuildFastPaths() {
  CodeKeyIndex keys;
  keys.Add(collationTable);
  writeTable_.Build([this](const char* at, Piece<char16_t>& piece) { return GeneralWriteStep(at, piece); },
                    [&keys](char b0, char b1) { return keys.Decided(b0, b1); });
  // A code whose first match is decided by it alone writes its record's
  // one unit, as the general step does.
  auto codeKeyOf = [](const SConversionByte2Word& r, int32_t& n) { return n = r.bytesLength, r.bytes; };
  for (int b = 0; b < 256; ++b) {
    unitByCode_[b] = -1;
    const char text[kMaxMapString + 1] = {static_cast<char>(b)};  // as long as any key
    if (b == 0 || !PrefixDecided<char>(collationTable.ForwardRecords(), codeKeyOf, {text[0]}, [](char) { return true; }))
      continue;
    Piece<char16_t> piece;
    if (collationTable.FindForward(text) != nullptr && GeneralWriteStep(text, piece) == 1 && piece.length == 1 &&
        piece.units[0] != 0)
      unitByCode_[b] = piece.units[0];
  }
  // A unit of the page whose first match is decided by it alone reads as
  // the one code the general step writes for it.
  auto keyOf = [](const SConversionByte2Word& r, int32_t& n) { return n = r.textLength, r.text; };
  for (int i = 0; i < 256; ++i) {
    const char16_t u = static_cast<char16_t>(kReadPage + i);
    if (!PrefixDecided<char16_t>(collationTable.ReverseRecords(), keyOf, {u}, [](char16_t) { return true; })) continue;
    const char16_t text[kMaxMapString + 1] = {u, u' '};  // as long as any key
    Piece<char> piece;
    if (GeneralReadStep(text, piece) == 1 && piece.length == 1 && piece.units[0] != 0) readByUnit_[i] = piece.units[0];
  }
}

int32_t CTvrCode_CollCode::GeneralWriteStep(const char* at, Piece<char16_t>& piece) const {
  if (const SConversionByte2Word* r = collationTable.FindForward(at)) {
    piece.Push(r->text[0]);
    return 1;
  }
  const unsigned char b = static_cast<unsigned char>(*at);
  if (b < 0x20) return CopyControlRun(at, piece);
  if (b == kTvrEscape) {
    if (const char16_t unit = ReadEscapeUnit(at)) piece.Push(unit);
    return kEscapeLength;
  }
  return 1;  // no collation unit
}

int32_t CTvrCode_CollCode::ToTvrCode(const char16_t* input, int32_t length, char* output, int32_t capacity) const {
  return RunSteps(
      input, length, output, capacity, [this](const char16_t* at, Piece<char>& piece) { return ReadStep(at, piece); },
      [this](char16_t u) -> int32_t {
        const char code = (u & 0xFF00) == kReadPage ? readByUnit_[u & 0xFF] : 0;
        return code != 0 ? static_cast<unsigned char>(code) : -1;
      });
}

int32_t CTvrCode_CollCode::ReadStep(const char16_t* at, Piece<char>& piece) const {
  if ((at[0] & 0xFF00) == kReadPage) {
    if (const char code = readByUnit_[at[0] & 0xFF]) {
      piece.Push(code);
      return 1;
    }
  }
  return GeneralReadStep(at, piece);
}

int32_t CTvrCode_CollCode::GeneralReadStep(const char16_t* at, Piece<char>& piece) const {
  if (const SConversionByte2Word* r = collationTable.FindReverse(at)) {
    piece.Push(r->bytes[0]);
    return 1;
  }
  if (*at >= 0x20) {
    WriteEscape(*at, piece.units);
    piece.length = kEscapeLength;
    return 1;
  }
  return CopyControlRun(at, piece);
}

CTvrCode_CollCode50::CTvrCode_CollCode50() {
  collationTable.AddPairs(collation::kCollation);
  BuildFastPaths();
}

}  // namespace tvr
