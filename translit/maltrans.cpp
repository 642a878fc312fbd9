// MALTRANS reading and writing steps.
#include "translit/maltrans.h"

#include "core/digit_rows.h"
#include "core/tvrcode.h"
#include "translit/hash_escape.h"

namespace tvr {
namespace {

// Consonants whose spelling followed by "h" spells another letter ("k"+"h"
// is "kh", ഖ; "s"+"h" is "sh", ശ; "C"+"h" is "Ch", ഛ).  Before ഹ they are
// written with a "~" between, which reads as nothing else: 'k~h'.
bool RunsIntoH(unsigned char b) {
  switch (b) {
    case 0x7A:  // k
    case 0x7C:  // g
    case 0x7F:  // c
    case 0x80:  // C
    case 0x81:  // j
    case 0x84:  // T
    case 0x86:  // D
    case 0x89:  // t
    case 0x8B:  // d
    case 0x90:  // p
    case 0x92:  // b
    case 0x9E:  // S
    case 0xA0:  // s
      return true;
    default:
      return false;
  }
}

// Codes whose spelling would join a preceding "~" (the tilde) into another
// spelling: those beginning with "~", "#", "$", "&", "^", "g", "j" or "h",
// and the escape "#hhhh;".  The tilde is then written "~~".
bool JoinsTilde(unsigned char c) {
  switch (c) {
    case 0x40:  // ~
    case 0x23:  // ~#
    case 0xAC:  // #
    case 0x24:  // ~$
    case 0xAD:  // $
    case 0x26:  // ~&
    case 0x41:  // &
    case 0x3A:  // ~^
    case 0x5E:  // ^
    case 0x5F:  // ^^
    case 0x7E:  // ~g
    case 0x7C:  // g
    case 0x83:  // ~j
    case 0x81:  // j
    case 0xA1:  // h
    case kTvrEscape:
      return true;
    default:
      return false;
  }
}

inline unsigned char U(char c) { return static_cast<unsigned char>(c); }

// Appends the record's value; returns its key length.
inline int32_t Take(const SConversionByte2Byte* r, Piece<char>& piece) {
  piece.Append(r->value, r->valueLength);
  return r->keyLength;
}

}  // namespace

int32_t CTvrCode_MalTrans::ToTvrCode(const char* input, int32_t length, char* output, int32_t capacity) const {
  const bool tables = ReadPaths();
  auto step = [this, tables](const char* at, Piece<char>& piece) { return ReadStepWith(tables, at, piece); };
  if (!tables) return RunSteps(input, length, output, capacity, step);
  return translit::RunStepsByRuns(readRuns_, input, length, output, capacity, step);
}

int32_t CTvrCode_MalTrans::FromTvrCode(const char* input, int32_t length, char* output, int32_t capacity) const {
  const bool tables = WritePaths();
  auto step = [this, tables](const char* at, Piece<char>& piece) { return WriteStepWith(tables, at, piece); };
  if (!tables) return RunSteps(input, length, output, capacity, step);
  return translit::RunStepsByRuns(writeRuns_, input, length, output, capacity, step);
}

int32_t CTvrCode_MalTrans::ReadStep(const char* at, Piece<char>& piece) const {
  return ReadStepWith(ReadPaths(), at, piece);
}

int32_t CTvrCode_MalTrans::ReadStepWith(bool tables, const char* at, Piece<char>& piece) const {
  // The table holds a '#' as the accent mark: where an escape follows it,
  // the general step reads that.
  if (tables && (at[0] != '#' || !translit::HashEscapeFollows(at))) {
    if (const int32_t n = readTable_.Take(at, piece)) return n;
    if (const int32_t n = readPairs_.Take(at, piece)) return n;  // never at '#'
  }
  return GeneralReadStep(at, piece);
}

int32_t CTvrCode_MalTrans::GeneralReadStep(const char* at, Piece<char>& piece) const {
  if (const SConversionByte2Byte* r = special.FindForward(at)) return Take(r, piece);
  if (const SConversionByte2Byte* r = vowels.FindForward(at)) return Take(r, piece);
  if (const SConversionByte2Byte* r = consonants.FindForward(at)) return Take(r, piece);
  // "#hhhh;" before the symbols, where a lone "#" is an accent mark.
  if (at[0] == '#') {
    if (const int32_t n = translit::ReadHashEscape(at, piece)) return n;
  }
  if (const SConversionByte2Byte* r = symbols.FindForward(at)) return Take(r, piece);
  // Letters the scheme does not spell ("f", "x", "z", a lone "R", ...) and
  // every byte from 0x80 up are dropped; control characters are kept.
  if (U(at[0]) >= 0x20) return 1;
  return CopyControlRun(at, piece);
}

int32_t CTvrCode_MalTrans::GeneralWriteStep(const char* at, Piece<char>& piece) const {
  const unsigned char b = U(at[0]);
  if (const SConversionByte2Byte* r = special.FindReverse(at)) return Take(r, piece);
  if (const SConversionByte2Byte* r = vowels.FindReverse(at)) {
    const int32_t n = Take(r, piece);
    // A vowel followed by a vowel: "ka" then the letter ഇ would read as
    // 'kai' (കൈ), so the separator keeps them apart: 'ka^^i'.
    if (IsVowelCode(U(at[n]))) piece.Append("^^", 2);
    return n;
  }
  if (const SConversionByte2Byte* r = consonants.FindReverse(at)) {
    const int32_t n = Take(r, piece);
    if (U(at[n]) == kTvrHa && RunsIntoH(b)) piece.Push('~');
    return n;
  }
  if (const SConversionByte2Byte* r = symbols.FindReverse(at)) {
    const int32_t n = Take(r, piece);
    const unsigned char c = U(at[n]);
    if (b == kTvrTilde && JoinsTilde(c)) piece.Push('~');
    return n;
  }
  if (b == kTvrEscape) {
    // A character with no spelling: "#", four hexadecimal digits, ";".
    const char16_t unit = ReadEscapeUnit(at);
    if (unit != 0) {
      char escape[kEscapeLength];
      WriteEscape(unit, escape);
      piece.Push('#');
      piece.Append(escape + 1, kEscapeLength - 1);
      piece.Push(';');
    }
    return kEscapeLength;
  }
  // Codes MALTRANS cannot spell (the at sign, the om sign, letters Malayalam
  // does not write, the nukta, ...) are dropped.
  if (b >= 0x20) return 1;
  return CopyControlRun(at, piece);
}

CTvrCode_MalTrans::CTvrCode_MalTrans() {
  special.AddPairs(maltrans::kSpecial);
  vowels.AddPairs(maltrans::kVowels);
  consonants.AddPairs(maltrans::kConsonants);
  symbols.AddPairs(maltrans::kSymbols);
  symbols.AddPairs(kDigitsByAscii);
}

void CTvrCode_MalTrans::BuildReadPaths() const {
  KeyIndex<char> read;
  for (const CByte2ByteMap* m : {&special, &vowels, &consonants, &symbols}) read.Add(*m, false);
  read.Sort();
  auto general = [this](const char* at, Piece<char>& piece) { return GeneralReadStep(at, piece); };
  readTable_.Build(general, [&read](char b0, char b1) { return read.Decided(b0, b1); });
  readRuns_.Build(readTable_, [](unsigned char b) { return b == '#'; });
  // The pairs: rows for the first codes of the keys two codes long or
  // longer (not '#', where an escape may follow), columns for their second.
  bool rows[256] = {}, columns[256] = {};
  for (const CByte2ByteMap* m : {&special, &vowels, &consonants, &symbols})
    for (const SConversionByte2Byte& r : m->ForwardRecords()) {
      if (r.keyLength < 2 || U(r.key[0]) < 0x20 || r.key[0] == '#') continue;
      rows[U(r.key[0])] = true;
      columns[U(r.key[1])] = true;
    }
  readPairs_.Build([&rows](unsigned char b) { return rows[b]; }, [&columns](unsigned char b) { return columns[b]; },
                   general, DecidedByThree(read));
}

void CTvrCode_MalTrans::BuildWritePaths() const {
  KeyIndex<char> write;
  for (const CByte2ByteMap* m : {&special, &vowels, &consonants, &symbols}) write.Add(*m, true);
  write.Sort();
  writeTable_.Build([this](const char* at, Piece<char>& piece) { return GeneralWriteStep(at, piece); },
                    [&write](char b0, char b1) { return write.Decided(b0, b1); });
  writeRuns_.Build(writeTable_, [](unsigned char) { return false; });
}

}  // namespace tvr
