// UTF-8 decoding 64 bytes at a time, for runs of well-formed text.
//
// The bytes of a block are sorted into classes as bit masks (ASCII, lead
// bytes of two- and three-byte sequences, continuation bytes and the two
// lead bytes with a narrower second byte, 0xE0 and 0xED).  Where the
// continuation bytes are exactly the ones the lead bytes call for, the
// characters are well formed, and each is decoded from its lead byte alone,
// found by counting trailing zeros: no character waits on the one before it
// to learn where it starts.  A block stops before the first byte that
// breaks the pattern (ill-formed input, four-byte sequences, 0xC0, 0xC1,
// 0xF5..0xFF) and before a character it holds only part of; the caller
// takes those with DecodeUtf8Sequence (utf8_sequence.h), which gives the
// same units for every well-formed character.
#ifndef TVR_PLATFORM_UTF8_BLOCK_H
#define TVR_PLATFORM_UTF8_BLOCK_H

#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TVR_UTF8_BLOCK_SSE2 1
#endif
// The shuffling decoder wants SSSE3, which the x86-64 baseline lacks: it is
// compiled for it alone and taken where the processor says it has it
// (Utf8ShuffleAvailable); with AVX2 (Utf8Avx2Available) the check and the
// widening go 32 bytes at a time, and where the text goes on the units are
// gathered instead of shuffled (DecodeUtf8BlockGathered).  The 32-bit and
// the web builds keep the rest.
#if defined(TVR_UTF8_BLOCK_SSE2) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <tmmintrin.h>
#define TVR_UTF8_BLOCK_SSSE3 1
#endif
// MinGW's GCC does not align the stack for the 32-byte vectors it may
// spill, so the Windows builds keep to 16 bytes.
#if defined(TVR_UTF8_BLOCK_SSSE3) && !defined(_WIN32)
#include <immintrin.h>
#define TVR_UTF8_BLOCK_AVX2 1
#endif

namespace tvr {
namespace platform {

// Bytes a block classifies, and bytes it may read beyond them (the last
// character's continuation bytes).
constexpr int32_t kUtf8Block = 64;
constexpr int32_t kUtf8BlockReach = kUtf8Block + 2;

// One bit per byte of the block, bit k for byte k.
struct Utf8ByteClasses {
  uint64_t ascii;     // 0x00..0x7F
  uint64_t cont;      // 0x80..0xBF
  uint64_t contLow;   // 0x80..0x9F
  uint64_t lead2;     // 0xC2..0xDF
  uint64_t lead3;     // 0xE0..0xEF
  uint64_t e0;        // 0xE0: second byte 0xA0..0xBF
  uint64_t ed;        // 0xED: second byte 0x80..0x9F (no surrogates)
};

inline Utf8ByteClasses ClassifyUtf8Block(const unsigned char* p) {
  Utf8ByteClasses c{};
#ifdef TVR_UTF8_BLOCK_SSE2
  // With the top bit flipped, the unsigned ranges are signed ones:
  // 0x80 -> 0, 0xBF -> 63, 0xC2 -> 66, 0xDF -> 95, 0xE0 -> 96, 0xEF -> 111,
  // ASCII negative.
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
  auto in = [](__m128i x, int lo, int hi) {
    const __m128i above = _mm_cmpgt_epi8(x, _mm_set1_epi8(static_cast<char>(lo - 1)));
    const __m128i below = _mm_cmplt_epi8(x, _mm_set1_epi8(static_cast<char>(hi + 1)));
    return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(above, below))));
  };
  auto eq = [](__m128i v, int b) {
    return static_cast<uint64_t>(
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(b))))));
  };
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const __m128i x = _mm_xor_si128(v, flip);
    const int shift = 16 * k;
    c.ascii |= (~static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v))) & 0xFFFFu) << shift;
    c.cont |= in(x, 0, 63) << shift;
    c.contLow |= in(x, 0, 31) << shift;
    c.lead2 |= in(x, 66, 95) << shift;
    c.lead3 |= in(x, 96, 111) << shift;
    c.e0 |= eq(v, 0xE0) << shift;
    c.ed |= eq(v, 0xED) << shift;
  }
#else
  for (int k = 0; k < kUtf8Block; ++k) {
    const unsigned b = p[k];
    const uint64_t bit = uint64_t{1} << k;
    c.ascii |= b < 0x80 ? bit : 0;
    c.cont |= b - 0x80u < 0x40u ? bit : 0;
    c.contLow |= b - 0x80u < 0x20u ? bit : 0;
    c.lead2 |= b - 0xC2u < 0x1Eu ? bit : 0;
    c.lead3 |= b - 0xE0u < 0x10u ? bit : 0;
    c.e0 |= b == 0xE0 ? bit : 0;
    c.ed |= b == 0xED ? bit : 0;
  }
#endif
  return c;
}

inline int LowestBit(uint64_t x) {
#if defined(__GNUC__) || defined(__clang__)
  return __builtin_ctzll(x);
#else
  int k = 0;
  while (!(x & 1u)) x >>= 1, ++k;
  return k;
#endif
}
inline int HighestBit(uint64_t x) {
#if defined(__GNUC__) || defined(__clang__)
  return 63 - __builtin_clzll(x);
#else
  int k = 0;
  while (x >>= 1) ++k;
  return k;
#endif
}
inline uint64_t BitsBelow(int k) { return k >= 64 ? ~uint64_t{0} : (uint64_t{1} << k) - 1; }

// Widens the 64 ASCII bytes at `p` to `out`.
inline void WidenAscii(const unsigned char* p, char16_t* out) {
#ifdef TVR_UTF8_BLOCK_SSE2
  const __m128i zero = _mm_setzero_si128();
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * k), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * k + 8), _mm_unpackhi_epi8(v, zero));
  }
#else
  for (int k = 0; k < kUtf8Block; ++k) out[k] = p[k];
#endif
}

// The starts of the whole well-formed characters at the start of a block
// of classes `c`, one bit each, and in `end` the byte after the last.
inline uint64_t WellFormedStarts(const Utf8ByteClasses& c, int& end) {
  // The continuation bytes the lead bytes call for; any other byte at a
  // place breaks the pattern there.
  const uint64_t wanted = (c.lead2 << 1) | (c.lead3 << 1) | (c.lead3 << 2);
  const uint64_t other = ~(c.ascii | c.cont | c.lead2 | c.lead3);
  const uint64_t bad = (c.cont ^ wanted) | other | ((c.e0 << 1) & c.contLow) | ((c.ed << 1) & c.cont & ~c.contLow);
  const int stop = bad == 0 ? kUtf8Block : LowestBit(bad);
  const uint64_t leads = (c.ascii | c.lead2 | c.lead3) & BitsBelow(stop);
  end = 0;
  if (leads == 0) return 0;
  // Below `stop` every character is whole but perhaps the last.
  const int last = HighestBit(leads);
  const int length = (c.ascii >> last) & 1u ? 1 : (c.lead2 >> last) & 1u ? 2 : 3;
  end = last + length <= stop ? last + length : last;
  return leads & BitsBelow(end);
}

// Decodes the characters starting at the bits of `leads` (whole and well
// formed) one by one; returns the units written.
inline int32_t DecodeStarts(const unsigned char* p, uint64_t leads, char16_t* out) {
  int32_t w = 0;
  while (leads != 0) {
    const int j = LowestBit(leads);
    leads &= leads - 1;
    const unsigned b0 = p[j], b1 = p[j + 1], b2 = p[j + 2];
    const unsigned three = ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
    const unsigned two = ((b0 & 0x1Fu) << 6) | (b1 & 0x3Fu);
    out[w++] = static_cast<char16_t>(b0 < 0x80 ? b0 : b0 < 0xE0 ? two : three);
  }
  return w;
}

// Decodes the whole well-formed characters at the start of the block at
// `p`, which starts a character; reads kUtf8BlockReach bytes.  Writes at
// most kUtf8Block units to `out` and returns the bytes taken, `units` the
// units written; 0 (nothing written) when the first character is not one a
// block takes.
inline int32_t DecodeUtf8Block(const unsigned char* p, char16_t* out, int32_t& units) {
  const Utf8ByteClasses c = ClassifyUtf8Block(p);
  if (c.ascii == ~uint64_t{0}) {
    WidenAscii(p, out);
    units = kUtf8Block;
    return kUtf8Block;
  }
  int end;
  const uint64_t leads = WellFormedStarts(c, end);
  units = DecodeStarts(p, leads, out);
  return end;
}

#ifdef TVR_UTF8_BLOCK_SSSE3
// Four characters at a time by a byte shuffle: the starts of the
// characters in the 12 bytes after a character's first (four characters of
// up to three bytes end within them) say the four lengths, and so the
// shuffle that puts each character's bytes into a 32-bit lane of its own,
// last byte lowest; the lanes' bits then come together by multiplying.
struct Utf8Shuffles {
  // By the starts after the first: which of the 81 shuffles (lengths 1..3
  // four times) and the bytes the four characters take; 0xFF, 0 where a
  // character would be longer than three bytes.
  struct Entry {
    uint8_t shuffle;
    uint8_t taken;
  };
  Entry entries[1 << 12];
  uint8_t shuffles[81][16];
};
constexpr Utf8Shuffles MakeUtf8Shuffles() {
  Utf8Shuffles t{};
  for (unsigned k = 0; k < 81; ++k) {
    unsigned code = k;
    int at = 0;
    for (int c = 0; c < 4; ++c) {
      const int length = static_cast<int>(code % 3) + 1;
      code /= 3;
      const int last = at + length - 1;
      t.shuffles[k][4 * c + 0] = static_cast<uint8_t>(last);
      t.shuffles[k][4 * c + 1] = static_cast<uint8_t>(length >= 2 ? last - 1 : 0x80);
      t.shuffles[k][4 * c + 2] = static_cast<uint8_t>(length == 3 ? at : 0x80);
      t.shuffles[k][4 * c + 3] = 0x80;
      at += length;
    }
  }
  for (unsigned m = 0; m < (1u << 12); ++m) {
    int at = 0, shuffle = 0, weight = 1;
    bool whole = true;
    for (int c = 0; c < 4 && whole; ++c) {
      int next = at + 1;
      while (next <= at + 3 && !((m >> (next - 1)) & 1u)) ++next;
      whole = next <= at + 3;
      shuffle += (next - at - 1) * weight;
      weight *= 3;
      at = next;
    }
    t.entries[m] = whole ? Utf8Shuffles::Entry{static_cast<uint8_t>(shuffle), static_cast<uint8_t>(at)}
                         : Utf8Shuffles::Entry{0xFF, 0};
  }
  return t;
}
inline constexpr Utf8Shuffles kUtf8Shuffles = MakeUtf8Shuffles();

// The last whole character below `stop` of the starts `starts`, as
// WellFormedStarts ends them.
inline uint64_t WholeStartsBelow(const unsigned char* p, uint64_t starts, int stop, int& end) {
  const uint64_t leads = starts & BitsBelow(stop);
  end = 0;
  if (leads == 0) return 0;
  const int last = HighestBit(leads);
  const int length = p[last] < 0x80 ? 1 : p[last] < 0xE0 ? 2 : 3;
  end = last + length <= stop ? last + length : last;
  return leads & BitsBelow(end);
}

// DecodeUtf8Block by shuffles: the same bytes taken and units written.
// WellFormedStarts of the block at `p`, found 16 bytes at a time with the
// one or two bytes before each byte beside it (from the vector before, the
// first's zero): a byte breaks the pattern where it is a continuation byte
// and none is called for or the other way round, where it is one of the
// bytes no character starts with (0xC0, 0xC1, 0xF0..0xFF: those of four
// bytes too), and where it is the second byte after 0xE0 or 0xED out of
// their range.  Where a lead byte of these calls for continuation bytes,
// or 0xED for one out of range, the bytes after it may be said to break
// the pattern too, but it already has.  So the lowest such byte, and with
// it the starts below it, are WellFormedStarts'.
[[gnu::target("ssse3")]] inline uint64_t WellFormedStartsShuffled(const unsigned char* p, int& end) {
  const __m128i zero = _mm_setzero_si128();
  uint64_t bad = 0, starts = 0;
  __m128i before = zero;
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const __m128i previous = _mm_alignr_epi8(v, before, 15), second = _mm_alignr_epi8(v, before, 14);
    before = v;
    const __m128i cont = _mm_cmplt_epi8(v, _mm_set1_epi8(-64));  // 0x80..0xBF
    // Nonzero where the byte before is 0xC0 or above, or the one before
    // that 0xE0 or above: a continuation byte is called for.
    const __m128i called = _mm_or_si128(_mm_subs_epu8(previous, _mm_set1_epi8(static_cast<char>(0xBF))),
                                        _mm_subs_epu8(second, _mm_set1_epi8(static_cast<char>(0xDF))));
    __m128i breaks = _mm_cmpeq_epi8(cont, _mm_cmpeq_epi8(called, zero));
    breaks = _mm_or_si128(breaks, _mm_subs_epu8(v, _mm_set1_epi8(static_cast<char>(0xEF))));
    breaks = _mm_or_si128(breaks, _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xFE))),
                                                 _mm_set1_epi8(static_cast<char>(0xC0))));
    breaks = _mm_or_si128(breaks, _mm_and_si128(_mm_cmpeq_epi8(previous, _mm_set1_epi8(static_cast<char>(0xE0))),
                                                _mm_cmplt_epi8(v, _mm_set1_epi8(-96))));  // 0x80..0x9F
    breaks = _mm_or_si128(breaks, _mm_and_si128(_mm_cmpeq_epi8(previous, _mm_set1_epi8(static_cast<char>(0xED))),
                                                _mm_cmpgt_epi8(v, _mm_set1_epi8(-97))));  // 0xA0 and above
    const unsigned fine = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(breaks, zero)));
    bad |= static_cast<uint64_t>(~fine & 0xFFFFu) << (16 * k);
    starts |= static_cast<uint64_t>(~static_cast<unsigned>(_mm_movemask_epi8(cont)) & 0xFFFFu) << (16 * k);
  }
  return WholeStartsBelow(p, starts, bad == 0 ? kUtf8Block : LowestBit(bad), end);
}

// The characters at the bits of `leads`, whole and well formed and ending
// at `end`, four at a time by shuffles and the last few one by one;
// returns the units written.
[[gnu::target("ssse3")]] inline int32_t DecodeStartsShuffled(const unsigned char* p, uint64_t leads, int end,
                                                             char16_t* out) {
  // The payload bits of each lane's bytes: the last byte is ASCII or a
  // continuation byte (0x7F keeps either), the one before a continuation
  // byte or a two-byte lead byte (0x3F: its bit 5 is 0), the first a
  // three-byte lead byte.
  const __m128i payload = _mm_set1_epi32(0x000F3F7F);
  const __m128i sixBits = _mm_set1_epi16(0x4001);      // low byte + high byte << 6
  const __m128i twelveBits = _mm_set1_epi32(0x10000001);  // low half + high half << 12
  const __m128i pack = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
  int at = 0;
  int32_t w = 0;
  // Four characters end within the 12 bytes after `at`, the bytes after
  // them starting one below `end`; the 16 bytes read stay in the reach.
  while (end - at > 12 && at + 16 <= kUtf8BlockReach) {
    const Utf8Shuffles::Entry e = kUtf8Shuffles.entries[(leads >> (at + 1)) & 0xFFFu];
    if (e.taken == 0) break;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    const __m128i order = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kUtf8Shuffles.shuffles[e.shuffle]));
    const __m128i lanes = _mm_and_si128(_mm_shuffle_epi8(v, order), payload);
    const __m128i units32 = _mm_madd_epi16(_mm_maddubs_epi16(lanes, sixBits), twelveBits);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + w), _mm_shuffle_epi8(units32, pack));
    w += 4;
    at += e.taken;
  }
  return w + DecodeStarts(p, leads & ~BitsBelow(at), out + w);
}

[[gnu::target("ssse3")]] inline int32_t DecodeUtf8BlockShuffled(const unsigned char* p, char16_t* out, int32_t& units) {
  __m128i any = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  for (int k = 1; k < 4; ++k) any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k)));
  if (_mm_movemask_epi8(any) == 0) {
    WidenAscii(p, out);
    units = kUtf8Block;
    return kUtf8Block;
  }
  int end;
  const uint64_t leads = WellFormedStartsShuffled(p, end);
  units = DecodeStartsShuffled(p, leads, end, out);
  return end;
}

#ifdef TVR_UTF8_BLOCK_AVX2
// WellFormedStartsShuffled 32 bytes at a time: the byte before each half
// of a vector is the one before it in the text, the first's zero, and the
// bytes that break the pattern are the same.
[[gnu::target("avx2")]] inline uint64_t WellFormedStartsAvx2(const unsigned char* p, int& end) {
  const __m256i zero = _mm256_setzero_si256();
  uint64_t bad = 0, starts = 0;
  __m256i before = zero;
  for (int k = 0; k < 2; ++k) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k));
    const __m256i carry = _mm256_permute2x128_si256(before, v, 0x21);  // before's high half, v's low half
    const __m256i previous = _mm256_alignr_epi8(v, carry, 15), second = _mm256_alignr_epi8(v, carry, 14);
    before = v;
    const __m256i cont = _mm256_cmpgt_epi8(_mm256_set1_epi8(-64), v);  // 0x80..0xBF
    const __m256i called = _mm256_or_si256(_mm256_subs_epu8(previous, _mm256_set1_epi8(static_cast<char>(0xBF))),
                                           _mm256_subs_epu8(second, _mm256_set1_epi8(static_cast<char>(0xDF))));
    __m256i breaks = _mm256_cmpeq_epi8(cont, _mm256_cmpeq_epi8(called, zero));
    breaks = _mm256_or_si256(breaks, _mm256_subs_epu8(v, _mm256_set1_epi8(static_cast<char>(0xEF))));
    breaks = _mm256_or_si256(breaks, _mm256_cmpeq_epi8(_mm256_and_si256(v, _mm256_set1_epi8(static_cast<char>(0xFE))),
                                                       _mm256_set1_epi8(static_cast<char>(0xC0))));
    breaks = _mm256_or_si256(
        breaks, _mm256_and_si256(_mm256_cmpeq_epi8(previous, _mm256_set1_epi8(static_cast<char>(0xE0))),
                                 _mm256_cmpgt_epi8(_mm256_set1_epi8(-96), v)));  // 0x80..0x9F
    breaks = _mm256_or_si256(
        breaks, _mm256_and_si256(_mm256_cmpeq_epi8(previous, _mm256_set1_epi8(static_cast<char>(0xED))),
                                 _mm256_cmpgt_epi8(v, _mm256_set1_epi8(-97))));  // 0xA0 and above
    const uint32_t fine = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(breaks, zero)));
    bad |= static_cast<uint64_t>(~fine) << (32 * k);
    starts |= static_cast<uint64_t>(~static_cast<uint32_t>(_mm256_movemask_epi8(cont))) << (32 * k);
  }
  return WholeStartsBelow(p, starts, bad == 0 ? kUtf8Block : LowestBit(bad), end);
}

// Whether the block at `p` is all ASCII, and if so widened to `out`.
[[gnu::target("avx2")]] inline bool WidenedAsciiAvx2(const unsigned char* p, char16_t* out) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  if (_mm256_movemask_epi8(_mm256_or_si256(low, high)) != 0) return false;
  for (int k = 0; k < 4; ++k)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16 * k),
                        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k))));
  return true;
}

// DecodeUtf8BlockShuffled with the check and the widening 32 bytes at a
// time.
[[gnu::target("avx2")]] inline int32_t DecodeUtf8BlockAvx2(const unsigned char* p, char16_t* out, int32_t& units) {
  if (WidenedAsciiAvx2(p, out)) {
    units = kUtf8Block;
    return kUtf8Block;
  }
  int end;
  const uint64_t leads = WellFormedStartsAvx2(p, end);
  units = DecodeStartsShuffled(p, leads, end, out);
  return end;
}

// By eight bits of starts, the shuffle that gathers the 16-bit lanes at
// them to the lowest, in order.
struct Utf8Gathers {
  uint8_t shuffles[256][16];
};
constexpr Utf8Gathers MakeUtf8Gathers() {
  Utf8Gathers t{};
  for (unsigned m = 0; m < 256; ++m) {
    int w = 0;
    for (int lane = 0; lane < 8; ++lane)
      if ((m >> lane) & 1u) {
        t.shuffles[m][w++] = static_cast<uint8_t>(2 * lane);
        t.shuffles[m][w++] = static_cast<uint8_t>(2 * lane + 1);
      }
    while (w < 16) t.shuffles[m][w++] = 0x80;
  }
  return t;
}
inline constexpr Utf8Gathers kUtf8Gathers = MakeUtf8Gathers();

// DecodeUtf8BlockAvx2 without the chain of shuffles: the unit every byte
// would give if a character started there, 16 bytes at a time, then those
// at the starts gathered eight bytes at a time.  The same bytes taken and
// units written, but each eight are stored as eight units, so it may write
// up to eight units after them (never past the kUtf8Block-th): the caller
// writes over them.
[[gnu::target("avx2,popcnt")]] inline int32_t DecodeUtf8BlockGathered(const unsigned char* p, char16_t* out,
                                                                       int32_t& units) {
  if (WidenedAsciiAvx2(p, out)) {
    units = kUtf8Block;
    return kUtf8Block;
  }
  int end;
  const uint64_t leads = WellFormedStartsAvx2(p, end);
  const __m256i six = _mm256_set1_epi16(0x3F);
  int32_t w = 0;
  for (int k = 0; k < 4; ++k) {
    const unsigned char* q = p + 16 * k;
    const __m256i b0 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)));
    const __m256i c1 =
        _mm256_and_si256(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 1))), six);
    const __m256i c2 =
        _mm256_and_si256(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 2))), six);
    // A three-byte lead's high bits fall out of the 16-bit lane.
    const __m256i three = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(b0, 12), _mm256_slli_epi16(c1, 6)), c2);
    const __m256i two = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(b0, 6), _mm256_set1_epi16(0x7C0)), c1);
    __m256i u = _mm256_blendv_epi8(two, three, _mm256_cmpgt_epi16(b0, _mm256_set1_epi16(0xDF)));
    u = _mm256_blendv_epi8(u, b0, _mm256_cmpgt_epi16(_mm256_set1_epi16(0x80), b0));
    const unsigned m = static_cast<unsigned>(leads >> (16 * k));
    const __m128i halves[2] = {_mm256_castsi256_si128(u), _mm256_extracti128_si256(u, 1)};
    for (int h = 0; h < 2; ++h) {
      const unsigned bits = (m >> (8 * h)) & 0xFFu;
      const __m128i order = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kUtf8Gathers.shuffles[bits]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w), _mm_shuffle_epi8(halves[h], order));
      w += __builtin_popcount(bits);
    }
  }
  units = w;
  return end;
}
#endif

// Whether this processor runs DecodeUtf8BlockShuffled.
inline bool Utf8ShuffleAvailable() {
  static const bool available = __builtin_cpu_supports("ssse3");
  return available;
}
#ifdef TVR_UTF8_BLOCK_AVX2
// Whether it runs DecodeUtf8BlockAvx2 and DecodeUtf8BlockGathered.
inline bool Utf8Avx2Available() {
  static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  return available;
}
#endif
#endif

}  // namespace platform
}  // namespace tvr

#endif  // TVR_PLATFORM_UTF8_BLOCK_H
