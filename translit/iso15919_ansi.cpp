// CTvrCode_iso15919Ansi: the conversion steps.  The pairs are in
// iso15919_ansi_tables.cpp.
#include "translit/iso15919_ansi.h"

#include "core/digit_rows.h"
#include "core/step_loop.h"
#include "core/tvrcode.h"
#include "translit/iso15919_writer.h"

namespace tvr {
namespace {

// Consonants whose spelling followed by "h" would read as another letter:
// k, g, c, j, ṭ, ḍ, t, d, p, b (their aspirates), and ch, ś, s.
// The 8-bit encoding: the aspirate set also has ch, ś and s, whose
// spellings run into a following h here; an escape is written as its
// byte, or "?" for a unit above 0xFF.
struct ByteForm {
  using Unit = char;
  static const SConversionByte2Byte* Find(const CByte2ByteMap& t, const char* at) { return t.FindForward(at); }
  static void AppendValue(const SConversionByte2Byte& r, Piece<char>& p) { p.Append(r.value, r.valueLength); }
  static int32_t KeyLength(const SConversionByte2Byte& r) { return r.keyLength; }
  static bool IsAspirateBase(unsigned char b) {
    switch (b) {
      case 0x7A: case 0x7C: case 0x7F: case 0x80: case 0x81: case 0x84: case 0x86:
      case 0x89: case 0x8B: case 0x90: case 0x92: case 0x9E: case 0xA0:
        return true;
      default:
        return false;
    }
  }
  static void WriteEscape(char16_t unit, Piece<char>& p) { p.Push(unit >= 1 && unit <= 0xFF ? static_cast<char>(unit) : '?'); }
};

}  // namespace

void CTvrCode_iso15919Ansi::Fill() {
  if (!romanizationTable.ForwardRecords().empty()) return;
  romanizationTable.AddPairs(iso15919_ansi::kHalfU);
  romanizationTable.AddPairs(iso15919_ansi::kRomanization);
  romanizationTable.AddPairs(kDigitsByCode);
}

void CTvrCode_iso15919Ansi::BuildWritePaths() const {
  KeyIndex<char> write;
  write.Add(romanizationTable, false);
  write.Sort();
  writeTable_.Build([this](const char* at, Piece<char>& piece) { return GeneralWriteStep(at, piece); },
                    [&write](char b0, char b1) { return write.Decided(b0, b1); });
  writeRuns_.Build(writeTable_, [](unsigned char) { return false; });
}

void CTvrCode_iso15919Ansi::BuildReadPaths() const {
  KeyIndex<char> read;
  read.Add(romanizationTable, true);
  read.Sort();
  readTable_.Build([this](const char* at, Piece<char>& piece) { return GeneralReadStep(at, piece); },
                   [&read](char b0, char b1) { return read.Decided(b0, b1); });
  readRuns_.Build(readTable_, [](unsigned char) { return false; });
}

int32_t CTvrCode_iso15919Ansi::FromTvrCode(const char* input, int32_t length, char* output, int32_t capacity) const {
  const bool tables = WritePaths();
  auto step = [this, tables](const char* at, Piece<char>& piece) { return WriteStepWith(tables, at, piece); };
  if (!tables) return RunSteps(input, length, output, capacity, step);
  return translit::RunStepsByRuns(writeRuns_, input, length, output, capacity, step);
}

int32_t CTvrCode_iso15919Ansi::WriteStep(const char* at, Piece<char>& piece) const {
  return WriteStepWith(WritePaths(), at, piece);
}

int32_t CTvrCode_iso15919Ansi::WriteStepWith(bool tables, const char* at, Piece<char>& piece) const {
  if (tables)
    if (const int32_t n = writeTable_.Take(at, piece)) return n;
  return GeneralWriteStep(at, piece);
}

int32_t CTvrCode_iso15919Ansi::GeneralWriteStep(const char* at, Piece<char>& piece) const {
  return translit::Iso15919WriteStep<ByteForm>(romanizationTable, at, piece);
}

int32_t CTvrCode_iso15919Ansi::ToTvrCode(const char* input, int32_t length, char* output, int32_t capacity) const {
  const bool tables = ReadPaths();
  auto step = [this, tables](const char* at, Piece<char>& piece) { return ReadStepWith(tables, at, piece); };
  if (!tables) return RunSteps(input, length, output, capacity, step);
  return translit::RunStepsByRuns(readRuns_, input, length, output, capacity, step);
}

int32_t CTvrCode_iso15919Ansi::ReadStep(const char* at, Piece<char>& piece) const {
  return ReadStepWith(ReadPaths(), at, piece);
}

int32_t CTvrCode_iso15919Ansi::ReadStepWith(bool tables, const char* at, Piece<char>& piece) const {
  if (tables)
    if (const int32_t n = readTable_.Take(at, piece)) return n;
  return GeneralReadStep(at, piece);
}

int32_t CTvrCode_iso15919Ansi::GeneralReadStep(const char* at, Piece<char>& piece) const {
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
