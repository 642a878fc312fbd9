// CTvrCode_iso15919: the conversion steps.  The pairs are in
// iso15919_tables.cpp.
#include "translit/iso15919.h"

#include <new>

#include "core/step_loop.h"
#include "core/tvrcode.h"
#include "translit/iso15919_tables.h"
#include "translit/unicode_lower.h"

namespace tvr {
namespace {

// Consonants whose romanization followed by "h" would read as their
// aspirate (k + h as kh, ṭ + h as ṭh): k, g, c, j, ṭ, ḍ, t, d, p, b.
bool IsAspirateBase(unsigned char b) {
  switch (b) {
    case 0x7A: case 0x7C: case 0x7F: case 0x81: case 0x84:
    case 0x86: case 0x89: case 0x8B: case 0x90: case 0x92:
      return true;
    default:
      return false;
  }
}

constexpr unsigned char kVowelI = 0x66;

}  // namespace

void CTvrCode_iso15919::Fill() {
  if (!romanizationTable.ForwardRecords().empty()) return;
  romanizationTable.AddPairs(kIsoHalfU);
  romanizationTable.AddPairs(kIsoRomanization);
}

int32_t CTvrCode_iso15919::FromTvrCode(const char* input, int32_t length, char16_t* output, int32_t capacity) const {
  return RunSteps(input, length, output, capacity,
                  [this](const char* at, Piece<char16_t>& piece) { return WriteStep(at, piece); });
}

int32_t CTvrCode_iso15919::WriteStep(const char* at, Piece<char16_t>& piece) const {
  const unsigned char b = static_cast<unsigned char>(at[0]);
  if (const SConversionByte2Word* r = romanizationTable.FindForward(at)) {
    piece.Append(r->text, r->textLength);
    const int32_t n = r->bytesLength;
    const unsigned char next = static_cast<unsigned char>(at[n]);
    // A colon keeps two letters apart that would read as one: k + h is
    // not kh, a + i is not the diphthong ai, a + u not au.
    if (next == kTvrHa && IsAspirateBase(b)) {
      piece.Append(u":h", 2);
      return n + 1;
    }
    if (b == kTvrVowelA && n == 1 && next == kVowelI) {
      piece.Append(u":i", 2);
      return 2;
    }
    if (b == kTvrVowelA && n == 1 && next == kTvrVowelU) {
      piece.Append(u":u", 2);
      return 2;
    }
    return n;
  }
  if (b < 0x20) return CopyControlRun(at, piece);
  if (b == kTvrEscape) {
    const char16_t unit = ReadEscapeUnit(at);
    if (unit != 0) piece.Push(unit);
    return kEscapeLength;
  }
  return 1;  // a code the romanization does not spell
}

int32_t CTvrCode_iso15919::ReadStep(const char16_t* at, Piece<char>& piece) const {
  if (const SConversionByte2Word* r = romanizationTable.FindReverse(at)) {
    piece.Append(r->bytes, r->bytesLength);
    return r->textLength;
  }
  if (at[0] >= 0x20) {  // no pair: carried through TvrCode as an escape
    char escape[kEscapeLength];
    WriteEscape(at[0], escape);
    piece.Append(escape, kEscapeLength);
    return 1;
  }
  return CopyControlRun(at, piece);
}

int32_t CTvrCode_iso15919::ToTvrCode(const char16_t* input, int32_t length, char* output, int32_t capacity) const {
  if (output == nullptr || capacity <= 0) return 0;
  output[0] = 0;
  if (input == nullptr) return 0;
  const int32_t actual = TextLength(input);
  if (length < 0 || length > actual) length = actual;

  // Matching is case-insensitive: convert a lower-cased copy (Ā as ā, Ṭ as
  // ṭ).  The copy may be longer than the input (İ lowers to i + dot above).
  const int32_t loweredLength = LowerCasedLength(input, length);
  std::vector<char16_t> lowered;
  try {
    lowered.resize(static_cast<std::size_t>(loweredLength) + 1);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  LowerCaseUtf16(input, length, lowered.data());
  lowered[static_cast<std::size_t>(loweredLength)] = 0;

  const int32_t done = RunSteps(lowered.data(), loweredLength, output, capacity,
                                [this](const char16_t* at, Piece<char>& piece) { return ReadStep(at, piece); });
  return done == loweredLength ? length : SourceUnitsForLowered(input, length, done);
}

}  // namespace tvr
