// The fast-path tables of the Malayalam Unicode converter (unicode_fast.h),
// filled from its general steps.
#include "unicode/unicode_fast.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/code_step_table.h"
#include "platform/utf8_sequence.h"
#include "unicode/unicode.h"

namespace tvr {
namespace {

// The keys of the five tables of `c` in one direction, grouped by their
// first unit: the reading tables (UTF-16 keys) or the writing ones (bytes).
template <class Unit>
KeyIndex<Unit> KeysOf(const CMal_TvrCode_UNICODE& c) {
  constexpr bool reading = sizeof(Unit) == 2;
  auto key = [](const SConversionByte2Word& r, int32_t& length) -> const Unit* {
    length = reading ? r.textLength : r.bytesLength;
    return reinterpret_cast<const Unit*>(reading ? static_cast<const void*>(r.text) : static_cast<const void*>(r.bytes));
  };
  KeyIndex<Unit> keys;
  for (const CByte2WordMap* m : {&c.special, &c.independentVowels, &c.vowelSigns, &c.consonants, &c.symbols})
    keys.Add(reading ? m->ReverseRecords() : m->ForwardRecords(), key);
  keys.Sort();
  return keys;
}

// Decided whatever follows the prefix.
template <class Unit>
bool AnyFollows(Unit) {
  return true;
}

// Fills `e` with the step of `step` at `text` if it takes `consumed` units
// and its piece fits; the follow set stays as it was.
template <class Entry, class Unit, class Out, class Step>
bool Keep(Entry& e, Step step, const Unit* text, int32_t consumed, int32_t pad, Out* units) {
  Piece<Out> piece;
  if (step(text, piece) != consumed || piece.length > pad) return false;
  for (int32_t i = 0; i < piece.length; ++i) units[i] = piece.units[i];
  e.length = static_cast<uint8_t>(piece.length);
  e.consumed = static_cast<uint8_t>(consumed);
  return true;
}

// Whether `step` takes the `n` units of `prefix` and writes the piece of
// `e` in every text of the prefix, `v`, then each of `after` and a
// `neutral` unit (or, for an `after` of 0, the end).
template <class Entry, class Unit, class Out, class Step, size_t kAfters>
bool SameAfter(const Entry& e, const Out* units, Step step, const Unit* prefix, int32_t n, Unit v,
               const Unit (&after)[kAfters], Unit neutral) {
  Unit text[8] = {};
  for (int32_t i = 0; i < n; ++i) text[i] = prefix[i];
  text[n] = v;
  for (Unit a : after) {
    text[n + 1] = a;
    text[n + 2] = a != 0 ? neutral : Unit{0};
    Piece<Out> piece;
    if (step(text, piece) != n || piece.length != e.length) return false;
    for (int32_t i = 0; i < piece.length; ++i)
      if (piece.units[i] != units[i]) return false;
  }
  return true;
}

// Whether every lookup a step at `u` followed by each of `followers`
// makes is decided by the two units: bit k + 1 for followers[k].
template <class Unit>
uint32_t DecidedFollowers(const KeyIndex<Unit>& keys, Unit u, const std::vector<Unit>& followers, size_t count) {
  uint32_t bits = 0;
  const typename KeyIndex<Unit>::Group group = keys.GroupOf(u);
  for (size_t k = 0; k < followers.size() && k < count; ++k) {
    const Unit p[2] = {u, followers[k]};
    if (group.begin == group.end || keys.Decided(group, p, 2, AnyFollows<Unit>)) bits |= 1u << (k + 1);
  }
  return bits;
}

}  // namespace

int32_t UnicodeFastPaths::CopyRun(const char16_t* at, int32_t n, char* out, const char* limit, int32_t& made) const {
  int32_t k = 0;
  char* o = out;
  while (k < n && limit - o >= kReadPad && at[k] < 0x80 && readUnits_[at[k]].length != 0) {
    const ReadUnit& r = readUnits_[at[k]];
    std::memcpy(o, r.units, kReadPad);  // room for it
    o += r.length;
    ++k;
  }
  made = static_cast<int32_t>(o - out);
  return k;
}

void UnicodeFastPaths::Build(const CMal_TvrCode_UNICODE& c) {
  // ---- reading ----
  // The unit of each slot, and 0 for the empty region.
  std::vector<char16_t> unitOf(kSlots, 0);
  for (unsigned u = 0; u < 0x10000; ++u)
    if (kRegionBases.base[u >> 7] != kEmptyRegion) unitOf[Slot(static_cast<char16_t>(u))] = static_cast<char16_t>(u);
  // Classes: the neutral units, then single units that often follow a step.
  // Control characters go by runs: they are not neutral, and only the
  // common ones follow.
  auto neutral = [&c](char16_t u) {
    return (u >= 0x20 && u <= 0x7E) || c.IsConsonant(u) || u == 0x0D02 || u == 0x0D03;
  };
  std::vector<char16_t> readFollowers = {0x000A, 0x000D, 0x0009, 0x200D, 0x200C};
  for (char16_t u = 0x0D00; u < 0x0D80; ++u)
    if (c.IsIndependentVowel(u) || (u >= 0x0D7A && u <= 0x0D7F)) readFollowers.push_back(u);
  readFollowers.push_back(c.Virama());  // after a virama: a run of them
  for (unsigned s = 0; s < kSlots; ++s) readClass_[s] = kNever;
  for (unsigned s = 0; s < kSlots; ++s)
    if (unitOf[s] != 0 && neutral(unitOf[s])) readClass_[s] = 0;
  for (size_t k = 0; k < readFollowers.size() && k + 1 < kNever; ++k)
    readClass_[Slot(readFollowers[k])] = static_cast<uint8_t>(k + 1);
  auto readNeutral = [this](char16_t u) { return ReadNeutral(u); };
  const KeyIndex<char16_t> keys = KeysOf<char16_t>(c);
  auto general = [&c](const char16_t* at, Piece<char>& piece) { return c.GeneralReadStep(at, piece); };
  const char16_t kNeutral = 0x0D15;  // ka
  // What may come after the follower: each kind of unit, and the end.
  const char16_t kAfter[] = {kNeutral, 0x0D3E, 0x0D4D, 0x0D57, 0x200D, 0x0D05, 0};

  // Sets the follow bits of `e`, the step at `prefix` followed by a unit,
  // which takes the whole prefix.
  // Every lookup the step makes, at each unit of the prefix, must be
  // decided by the units from there to the follower: for the last unit,
  // per slot, the followers with which it is.
  std::vector<uint32_t> readDecided(kSlots, 0);
  for (unsigned s = 0; s < kSlots; ++s)
    if (unitOf[s] != 0) readDecided[s] = DecidedFollowers(keys, unitOf[s], readFollowers, kNever - 1);
  auto followRead = [&](ReadEntry& e, std::initializer_list<char16_t> prefix, bool neutralDecided) {
    const int32_t n = static_cast<int32_t>(prefix.size());
    const char16_t* p = prefix.begin();
    if (neutralDecided) e.follow |= 1u;
    const uint32_t last = readDecided[Slot(p[n - 1])];
    for (size_t k = 0; k < readFollowers.size() && k + 1 < kNever; ++k) {
      const char16_t v = readFollowers[k];
      const char16_t three[3] = {p[0], n > 1 ? p[1] : v, v};
      if (((last >> (k + 1)) & 1u) && (n == 1 || !keys.Starts(p[0]) || keys.Decided(three, 3, AnyFollows<char16_t>)) &&
          SameAfter(e, e.units, general, prefix.begin(), n, v, kAfter, kNeutral))
        e.follow |= 1u << (k + 1);
    }
  };

  for (unsigned s0 = 0; s0 < kSlots; ++s0) {
    const char16_t u0 = unitOf[s0];
    if (u0 == 0) continue;
    ReadEntry& e = readEntries_[s0];
    const char16_t text[] = {u0, kNeutral, kNeutral, 0};
    if (!Keep(e, general, text, 1, kReadPad, e.units)) continue;
    followRead(e, {u0}, !keys.Starts(u0) || keys.Decided(&u0, 1, readNeutral));
  }
  // The units read alone whatever follows: every lookup at the unit is
  // decided by it alone, and the step takes only it and writes the same
  // piece before every unit that may change a step (those of the three
  // regions, one of the empty region, and the end).
  for (char16_t u0 = 1; u0 < 0x80; ++u0) {
    if (keys.Starts(u0) && !keys.Decided(&u0, 1, AnyFollows<char16_t>)) continue;
    ReadUnit& r = readUnits_[u0];
    bool same = true;
    for (unsigned s1 = 0; s1 <= kSlots && same; ++s1) {
      if (s1 > kEmptyRegion && s1 < kSlots) continue;
      const char16_t u1 = s1 == kSlots ? char16_t{0} : s1 == kEmptyRegion ? char16_t{0xFFFF} : unitOf[s1];
      const char16_t text[] = {u0, u1, u1 == 0 ? char16_t{0} : kNeutral, 0};
      Piece<char> piece;
      same = general(text, piece) == 1 && piece.length >= 1 && piece.length <= kReadPad &&
             (s1 == 0 || (piece.length == r.length && std::memcmp(piece.units, r.units, static_cast<size_t>(r.length)) == 0));
      if (s1 == 0 && same) {
        std::memcpy(r.units, piece.units, static_cast<size_t>(piece.length));
        r.length = static_cast<uint8_t>(piece.length);
      }
    }
    if (!same) r = ReadUnit{};
  }
  // The pairs of a consonant and the sign or virama after it, through the
  // columns of the units that occur second.
  std::vector<int> column(kSlots, 0);
  int columns = 1;
  for (char16_t u1 = 0x0D00; u1 < 0x0D80; ++u1)
    if (!ReadNeutral(u1) && (c.IsVowelSign(u1) || u1 == c.Virama())) column[Slot(u1)] = columns++;
  for (unsigned s = 0; s < kSlots; ++s) readRowBase_[s] = kSlots;
  int rows = 1;
  for (unsigned s0 = 0; s0 < kSlots; ++s0) {
    const char16_t u0 = unitOf[s0];
    if (u0 == 0 || !c.IsConsonant(u0)) continue;
    const int row = rows++;
    readRowBase_[s0] = static_cast<uint16_t>(kSlots + row * columns);
    for (unsigned s1 = 0; s1 < kSlots; ++s1) {
      if (column[s1] == 0) continue;
      readColumn_[s1] = static_cast<uint8_t>(column[s1]);
      const char16_t u1 = unitOf[s1];
      ReadEntry& p = readEntries_[readRowBase_[s0] + column[s1]];
      const char16_t pair[] = {u0, u1, kNeutral, kNeutral, 0};
      if (!Keep(p, general, pair, 2, kReadPad, p.units)) continue;
      followRead(p, {u0, u1}, keys.Decided(pair, 2, readNeutral) && (!keys.Starts(u1) || keys.Decided(&u1, 1, readNeutral)));
    }
  }

  // ---- writing ----
  auto writeNeutral = [](unsigned b) { return (b >= 0x20 && b <= 0x5D) || (b >= 0x7A && b <= 0xA1); };
  // The joiner, the separator, the vowel codes, the escape, the common
  // control characters.
  std::vector<char> writeFollowers = {0x5E, 0x5F};
  for (unsigned b = 0x64; b <= 0x76; ++b) writeFollowers.push_back(static_cast<char>(b));
  for (unsigned b : {0xFF, 0x0A, 0x0D, 0x09}) writeFollowers.push_back(static_cast<char>(b));
  for (unsigned b = 0; b < 256; ++b) writeClass_[b] = writeNeutral(b) ? 0 : kNever;
  for (size_t k = 0; k < writeFollowers.size() && k + 1 < kNever; ++k)
    writeClass_[static_cast<unsigned char>(writeFollowers[k])] = static_cast<uint8_t>(k + 1);
  auto isNeutralCode = [this](char b) { return WriteNeutral(static_cast<unsigned char>(b)); };
  const KeyIndex<char> codeKeys = KeysOf<char>(c);
  auto generalWrite = [&c](const char* at, Piece<char16_t>& piece) { return c.GeneralWriteStep(at, piece); };
  const char kNeutralCode = static_cast<char>(0x7A);  // ka
  const char kAfterCode[] = {kNeutralCode, 0x64, 0x68, 0x5E, static_cast<char>(0xFF), 0};

  uint32_t writeDecided[256];
  for (unsigned b = 0; b < 256; ++b)
    writeDecided[b] = DecidedFollowers(codeKeys, static_cast<char>(b), writeFollowers, kNever - 1);
  auto followWrite = [&](WriteEntry& e, std::initializer_list<char> prefix, bool neutralDecided) {
    const int32_t n = static_cast<int32_t>(prefix.size());
    const char* p = prefix.begin();
    if (neutralDecided) e.follow |= 1u;
    const uint32_t last = writeDecided[static_cast<unsigned char>(p[n - 1])];
    for (size_t k = 0; k < writeFollowers.size() && k + 1 < kNever; ++k) {
      const char v = writeFollowers[k];
      const char three[3] = {p[0], n > 1 ? p[1] : v, v};
      if (((last >> (k + 1)) & 1u) && (n == 1 || !codeKeys.Starts(p[0]) || codeKeys.Decided(three, 3, AnyFollows<char>)) &&
          SameAfter(e, e.units, generalWrite, prefix.begin(), n, v, kAfterCode, kNeutralCode))
        e.follow |= 1u << (k + 1);
    }
  };

  for (unsigned b0 = 1; b0 < 256; ++b0) {
    const char c0 = static_cast<char>(b0);
    WriteEntry& e = writeEntries_[b0];
    const char text[] = {c0, kNeutralCode, kNeutralCode, 0};
    if (!Keep(e, generalWrite, text, 1, kWritePad, e.units)) continue;
    followWrite(e, {c0}, codeKeys.Decided(&c0, 1, isNeutralCode));
  }
  std::vector<int> codeColumn(256, 0);
  columns = 1;
  for (unsigned b1 = 0x5E; b1 < 0x7A; ++b1) codeColumn[b1] = columns++;
  for (unsigned b = 0; b < 256; ++b) writeRowBase_[b] = 256;
  rows = 1;
  for (unsigned b0 = 0x7A; b0 <= 0xA1; ++b0) {
    const int row = rows++;
    writeRowBase_[b0] = static_cast<uint16_t>(256 + row * columns);
    for (unsigned b1 = 0; b1 < 256; ++b1) {
      if (codeColumn[b1] == 0) continue;
      writeColumn_[b1] = static_cast<uint8_t>(codeColumn[b1]);
      const char c0 = static_cast<char>(b0), c1 = static_cast<char>(b1);
      WriteEntry& p = writeEntries_[writeRowBase_[b0] + codeColumn[b1]];
      const char pair[] = {c0, c1, kNeutralCode, kNeutralCode, 0};
      if (!Keep(p, generalWrite, pair, 2, kWritePad, p.units)) continue;
      followWrite(p, {c0, c1}, codeKeys.Decided(pair, 2, isNeutralCode) && codeKeys.Decided(&c1, 1, isNeutralCode));
    }
  }
  for (size_t i = 0; i < sizeof readEntries_ / sizeof readEntries_[0]; ++i) readFollow_[i] = readEntries_[i].follow;
  for (size_t i = 0; i < sizeof writeEntries_ / sizeof writeEntries_[0]; ++i) writeFollow_[i] = writeEntries_[i].follow;
  // The pieces in UTF-8, as platform/utf8_sequence.h encodes them.
  for (size_t i = 0; i < sizeof writeEntries_ / sizeof writeEntries_[0]; ++i) {
    const WriteEntry& e = writeEntries_[i];
    Utf8Entry& u = writeUtf8_[i];
    int32_t n = 0;
    bool plain = true;
    for (int32_t k = 0; k < e.length; ++k) {
      const char16_t unit = e.units[k];
      if (unit == 0 || (unit >= 0xD800 && unit <= 0xDFFF)) plain = false;
      if (!plain) break;
      int32_t bytes;
      bool replaced;
      platform::EncodeUtf8Sequence(&unit, 1, reinterpret_cast<unsigned char*>(u.bytes + n), bytes, replaced);
      n += bytes;
    }
    u.length = static_cast<uint8_t>(n);
    u.plain = plain;
    u.units = e.length;
  }
}

}  // namespace tvr
