// The fast-path tables of the Malayalam Unicode converter (unicode_fast.h),
// filled from its general steps.
#include "unicode/unicode_fast.h"

#include <initializer_list>
#include <vector>

#include "core/code_step_table.h"
#include "unicode/unicode.h"

namespace tvr {
namespace {

// Whether every table of `c`, in the direction `records` gives, is decided
// by `prefix`: the reading tables (UTF-16 keys) or the writing ones (bytes).
template <class Unit, class Neutral>
bool AllDecided(const CMal_TvrCode_UNICODE& c, std::initializer_list<Unit> prefix, Neutral neutral) {
  constexpr bool reading = sizeof(Unit) == 2;
  auto key = [](const SConversionByte2Word& r, int32_t& length) -> const Unit* {
    length = reading ? r.textLength : r.bytesLength;
    return reinterpret_cast<const Unit*>(reading ? static_cast<const void*>(r.text) : static_cast<const void*>(r.bytes));
  };
  for (const CByte2WordMap* m : {&c.special, &c.independentVowels, &c.vowelSigns, &c.consonants, &c.symbols})
    if (!PrefixDecided(reading ? m->ReverseRecords() : m->ForwardRecords(), key, prefix, neutral)) return false;
  return true;
}

}  // namespace

void UnicodeFastPaths::Build(const CMal_TvrCode_UNICODE& c) {
  for (char16_t u = 0; u < kReadUnits; ++u)
    readNeutral_[u] = (u >= 0x01 && u <= 0x7E) || c.IsConsonant(u) || u == 0x0D02 || u == 0x0D03;
  for (int b = 0; b < 256; ++b) writeNeutral_[b] = (b >= 0x01 && b <= 0x5D) || (b >= 0x7A && b <= 0xA1);
  auto readNeutral = [this](char16_t u) { return ReadNeutral(u); };
  auto writeNeutral = [this](char b) { return WriteNeutral(static_cast<unsigned char>(b)); };

  auto keepRead = [&c](ReadEntry& e, const char16_t* text, int32_t consumed) {
    Piece<char> piece;
    const int32_t n = c.GeneralReadStep(text, piece);
    if (n != consumed || piece.length > static_cast<int32_t>(sizeof e.bytes)) return;
    std::memcpy(e.bytes, piece.units, static_cast<size_t>(piece.length));
    e.length = static_cast<uint8_t>(piece.length);
    e.consumed = static_cast<uint8_t>(consumed);
  };
  // The units some reading key starts with: at any other unit every table
  // finds nothing, whatever follows.
  std::vector<bool> starts(kReadUnits);
  for (const CByte2WordMap* m : {&c.special, &c.independentVowels, &c.vowelSigns, &c.consonants, &c.symbols})
    for (const SConversionByte2Word& r : m->ReverseRecords())
      if (r.textLength > 0 && r.text[0] < kReadUnits) starts[r.text[0]] = true;
  const char16_t kNeutral = 0x0D15;  // ka
  // Control characters go by runs: not one unit's step.
  for (char16_t u0 = 0x20; u0 < kReadUnits; ++u0) {
    if (starts[u0] && !AllDecided(c, {u0}, readNeutral)) continue;
    const char16_t text[] = {u0, kNeutral, kNeutral, 0};
    keepRead(readFirst_[u0], text, 1);
    if (!c.IsConsonant(u0)) continue;
    const int row = u0 - 0x0D15;
    readFirst_[u0].row = static_cast<uint8_t>(row + 1);
    for (unsigned column = 0; column < kReadPairColumns; ++column) {
      const char16_t u1 = static_cast<char16_t>(kReadPairFirst + column);
      if (ReadNeutral(u1) || !AllDecided(c, {u0, u1}, readNeutral) || (starts[u1] && !AllDecided(c, {u1}, readNeutral)))
        continue;
      const char16_t pair[] = {u0, u1, kNeutral, kNeutral, 0};
      keepRead(readPairs_[row][column], pair, 2);
    }
  }

  auto keepWrite = [&c](WriteEntry& e, const char* text, int32_t consumed) {
    Piece<char16_t> piece;
    const int32_t n = c.GeneralWriteStep(text, piece);
    if (n != consumed || piece.length > static_cast<int32_t>(sizeof e.units / sizeof e.units[0])) return;
    for (int32_t i = 0; i < piece.length; ++i) e.units[i] = piece.units[i];
    e.length = static_cast<uint8_t>(piece.length);
    e.consumed = static_cast<uint8_t>(consumed);
  };
  const char kNeutralCode = static_cast<char>(0x7A);  // ka
  for (int b0 = 0x20; b0 < 256; ++b0) {
    const char c0 = static_cast<char>(b0);
    if (!AllDecided(c, {c0}, writeNeutral)) continue;
    const char text[] = {c0, kNeutralCode, kNeutralCode, 0};
    keepWrite(writeFirst_[b0], text, 1);
    if (b0 < 0x7A || b0 > 0xA1) continue;
    const int row = b0 - 0x7A;
    writeFirst_[b0].row = static_cast<uint8_t>(row + 1);
    for (unsigned column = 0; column < kWritePairColumns; ++column) {
      const char c1 = static_cast<char>(kWritePairFirst + column);
      if (!AllDecided(c, {c0, c1}, writeNeutral) || !AllDecided(c, {c1}, writeNeutral)) continue;
      const char pair[] = {c0, c1, kNeutralCode, kNeutralCode, 0};
      keepWrite(writePairs_[row][column], pair, 2);
    }
  }
}

}  // namespace tvr
