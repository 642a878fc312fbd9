// Full lower-case mapping over the generated tables in unicode_lower_data.inc.
#include "translit/unicode_lower.h"

namespace tvr {
namespace {

// The sum wraps, so one unsigned delta also reaches lower values: 0x0130 plus 0xFF39 gives 0x0069.
struct LowerRecord {
  uint16_t delta;  // added (mod 2^16) to the unit: the first unit of its form
  char16_t extra;  // second unit of the form, or 0
};

// Both ends are inclusive, and one signed delta serves the whole range.
struct LowerRange {
  uint32_t first;
  uint32_t last;
  int32_t delta;
};

#include "translit/unicode_lower_data.inc"

// sizeof counts bytes, so this equality holds only with one-byte stage-1 entries, which limits
// stage 2 to 256 distinct blocks.
static_assert(sizeof(kLowerStage1) == (0x10000 >> kLowerBlockBits), "one stage-1 entry per block of the BMP");
static_assert(sizeof(kLowerStage2) % (1 << kLowerBlockBits) == 0, "stage 2 holds whole blocks");

constexpr uint32_t kBlockMask = (1u << kLowerBlockBits) - 1;

// The high bits of the unit choose a stage-2 block through stage 1, the low bits a place in it;
// the entry there is an index into the records.
inline const LowerRecord& BmpRecord(char16_t u) {
  return kLowerRecords[kLowerStage2[(static_cast<uint32_t>(kLowerStage1[u >> kLowerBlockBits]) << kLowerBlockBits) |
                                    (u & kBlockMask)]];
}

// Binary search, so the ranges must be ascending and must not overlap. A code point in no range
// comes back unchanged.
uint32_t LowerSupplementary(uint32_t cp) {
  int32_t lo = 0;
  int32_t hi = static_cast<int32_t>(sizeof(kLowerSupplementary) / sizeof(kLowerSupplementary[0])) - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const LowerRange& r = kLowerSupplementary[mid];
    if (cp < r.first) {
      hi = mid - 1;
    } else if (cp > r.last) {
      lo = mid + 1;
    } else {
      return static_cast<uint32_t>(static_cast<int32_t>(cp) + r.delta);
    }
  }
  return cp;
}

inline bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

// Needs at least one available unit and room for two in `out`. Returns the units written;
// `consumed` is 2 only for a surrogate pair. A lone surrogate takes the BMP path.
int32_t LowerCaseNext(const char16_t* in, int32_t available, char16_t* out, int32_t* consumed) {
  const char16_t u = in[0];
  if (available >= 2 && IsHighSurrogate(u) && IsLowSurrogate(in[1])) {
    const uint32_t cp = 0x10000u + ((static_cast<uint32_t>(u) - 0xD800u) << 10) + (static_cast<uint32_t>(in[1]) - 0xDC00u);
    // The mapped code point must stay above 0xFFFF, or this subtraction wraps. For D801 DC00, cp
    // is 0x10400; if it maps to 0x10428, the offset 0x428 splits into D801 DC28.
    const uint32_t lower = LowerSupplementary(cp) - 0x10000u;
    out[0] = static_cast<char16_t>(0xD800u + (lower >> 10));
    out[1] = static_cast<char16_t>(0xDC00u + (lower & 0x3FFu));
    *consumed = 2;
    return 2;
  }
  *consumed = 1;
  if (u < 0x80) {  // ASCII, the common case, without the tables
    out[0] = (u >= u'A' && u <= u'Z') ? static_cast<char16_t>(u + 0x20) : u;
    return 1;
  }
  const LowerRecord& r = BmpRecord(u);
  out[0] = static_cast<char16_t>(u + r.delta);
  if (r.extra == 0) return 1;
  out[1] = r.extra;
  return 2;
}

// One bit per BMP unit, built on the first call and shared afterwards: unit 0x61 is bit 33 of word
// 1. U+0000 stays clear.
const uint64_t* LowerInvariantUnits() {
  struct Invariants {
    uint64_t bits[0x10000 / 64] = {};
    Invariants() {
      for (uint32_t u = 1; u <= 0xFFFF; ++u) {
        // What a surrogate becomes depends on its neighbour, so its bit stays clear.
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        const char16_t unit = static_cast<char16_t>(u);
        char16_t form[kMaxLowerUnits];
        int32_t consumed = 0;
        if (LowerCaseNext(&unit, 1, form, &consumed) == 1 && form[0] == unit) bits[u >> 6] |= uint64_t{1} << (u & 63);
      }
    }
  };
  static const Invariants invariants;
  return invariants.bits;
}

int32_t LowerInvariantPrefix(const char16_t* in, int32_t length) {
  const uint64_t* invariant = LowerInvariantUnits();
  int32_t i = 0;
  while (i < length && LowersToItself(invariant, in[i])) ++i;
  return i;
}

// Takes the same steps as LowerCaseUtf16, so the total is exactly the room that function needs.
int32_t LowerCasedLength(const char16_t* in, int32_t length) {
  int32_t total = 0;
  char16_t form[kMaxLowerUnits];
  for (int32_t i = 0; i < length;) {
    if (in[i] < 0x80) {  // ASCII, most of a romanized text: one unit stays one
      ++total;
      ++i;
      continue;
    }
    int32_t consumed = 0;
    total += LowerCaseNext(in + i, length - i, form, &consumed);
    i += consumed;
  }
  return total;
}

// Writes no terminator. `out` must not overlap `in`, because a one-unit letter can become two
// units and overtake the reading position.
int32_t LowerCaseUtf16(const char16_t* in, int32_t length, char16_t* out) {
  int32_t written = 0;
  for (int32_t i = 0; i < length;) {
    const char16_t u = in[i];
    if (u < 0x80) {  // ASCII in line, as in LowerCaseNext
      out[written++] = (u >= u'A' && u <= u'Z') ? static_cast<char16_t>(u + 0x20) : u;
      ++i;
      continue;
    }
    int32_t consumed = 0;
    written += LowerCaseNext(in + i, length - i, out + written, &consumed);
    i += consumed;
  }
  return written;
}

int32_t SourceUnitsForLowered(const char16_t* in, int32_t length, int32_t loweredUnits) {
  int32_t lowered = 0;
  char16_t form[kMaxLowerUnits];
  int32_t i = 0;
  while (i < length) {
    int32_t consumed = 0;
    const int32_t n = LowerCaseNext(in + i, length - i, form, &consumed);
    // A form is never split: with room for 2, a one-unit form followed by a two-unit form stops
    // after the first.
    if (lowered + n > loweredUnits) break;
    lowered += n;
    i += consumed;
  }
  return i;
}

}  // namespace tvr
