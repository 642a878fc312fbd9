// Steps of the collation converter.
#include "unicode/collation.h"

#include "core/step_loop.h"
#include "core/tvrcode.h"

namespace tvr {

int32_t CTvrCode_CollCode::FromTvrCode(const char* input, int32_t length, char16_t* output, int32_t capacity) const {
  // Asked once here and captured, so the steps of a long text do not ask again.
  const bool tables = WritePaths();
  return RunSteps(
      input, length, output, capacity,
      [this, tables](const char* at, Piece<char16_t>& piece) { return WriteStepWith(tables, at, piece); },
      [this, tables](char b) { return UnitByCodeWith(tables, static_cast<unsigned char>(b)); });
}

int32_t CTvrCode_CollCode::WriteStep(const char* at, Piece<char16_t>& piece) const {
  return WriteStepWith(WritePaths(), at, piece);
}

int32_t CTvrCode_CollCode::WriteStepWith(bool tables, const char* at, Piece<char16_t>& piece) const {
  // Zero from the table means it has no answer for these codes, and the general step decides.
  if (tables)
    if (const int32_t n = writeTable_.Take(at, piece)) return n;
  return GeneralWriteStep(at, piece);
}

// Both shortcuts are filled by running the general step itself, so they give its results. The keys
// must be sorted before Decided is asked.
void CTvrCode_CollCode::BuildWritePaths() const {
  KeyIndex<char> keys;
  keys.Add(collationTable);
  keys.Sort();
  writeTable_.Build([this](const char* at, Piece<char16_t>& piece) { return GeneralWriteStep(at, piece); },
                    [&keys](char b0, char b1) { return keys.Decided(b0, b1); });
  // A code whose first match is decided by it alone writes its record's
  // one unit, as the general step does.
  for (int b = 0; b < 256; ++b) {
    // -1 marks a code without a shortcut; it stays for the terminator and for codes whose match
    // depends on what follows.
    unitByCode_[b] = -1;
    const char text[kMaxMapString + 1] = {static_cast<char>(b)};  // as long as any key
    if (b == 0 || !keys.Decided({text[0]})) continue;
    Piece<char16_t> piece;
    // Requiring a record keeps out control codes, which the general step copies as runs: a single
    // one would otherwise pass the length tests.
    if (collationTable.FindForward(text) != nullptr && GeneralWriteStep(text, piece) == 1 && piece.length == 1 &&
        piece.units[0] != 0)
      unitByCode_[b] = piece.units[0];
  }
}

void CTvrCode_CollCode::BuildReadPaths() const {
  // A unit of the page whose first match is decided by it alone reads as
  // the one code the general step writes for it.
  KeyIndex<char16_t> units;
  units.Add(collationTable.ReverseRecords());
  units.Sort();
  for (int i = 0; i < 256; ++i) {
    const char16_t u = static_cast<char16_t>(kReadPage + i);
    if (!units.Decided({u})) continue;
    // The space only fills the second place; Decided has already established that what follows
    // cannot change the match.
    const char16_t text[kMaxMapString + 1] = {u, u' '};  // as long as any key
    Piece<char> piece;
    // An escape is longer than one byte, so units without a record get no entry here.
    if (GeneralReadStep(text, piece) == 1 && piece.length == 1 && piece.units[0] != 0) readByUnit_[i] = piece.units[0];
  }
}

// The table is asked first, so a record takes precedence over the control-run and escape handling
// below.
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
  // The code is consumed and nothing is written, so it disappears from the output.
  return 1;  // no collation unit
}

int32_t CTvrCode_CollCode::ToTvrCode(const char16_t* input, int32_t length, char* output, int32_t capacity) const {
  const bool tables = ReadPaths();
  return RunSteps(
      input, length, output, capacity,
      [this, tables](const char16_t* at, Piece<char>& piece) { return ReadStepWith(tables, at, piece); },
      [this, tables](char16_t u) { return CodeByUnitWith(tables, u); });
}

int32_t CTvrCode_CollCode::ReadStep(const char16_t* at, Piece<char>& piece) const {
  return ReadStepWith(ReadPaths(), at, piece);
}

int32_t CTvrCode_CollCode::ReadStepWith(bool tables, const char16_t* at, Piece<char>& piece) const {
  // The page test keeps the index within 0 to 255. A zero entry means no shortcut, and the general
  // step follows.
  if (tables && (at[0] & 0xFF00) == kReadPage) {
    if (const char code = readByUnit_[at[0] & 0xFF]) {
      piece.Push(code);
      return 1;
    }
  }
  return GeneralReadStep(at, piece);
}

// A unit from 0x20 up with no record is kept as an escape: 0x4E2D travels as the escape byte and
// the digits 4E2D.
int32_t CTvrCode_CollCode::GeneralReadStep(const char16_t* at, Piece<char>& piece) const {
  if (const SConversionByte2Word* r = collationTable.FindReverse(at)) {
    piece.Push(r->bytes[0]);
    return 1;
  }
  if (*at >= 0x20) {
    WriteEscape(*at, piece.units);
    // The length is set, not added to, because the escape is written at the start of the piece;
    // the piece must therefore arrive empty.
    piece.length = kEscapeLength;
    return 1;
  }
  return CopyControlRun(at, piece);
}

CTvrCode_CollCode50::CTvrCode_CollCode50() {
  // These pairs serve both directions. They must be in place before the fast paths are built,
  // since those are computed from the table and would not see later additions.
  collationTable.AddPairs(collation::kCollation);
}

}  // namespace tvr
