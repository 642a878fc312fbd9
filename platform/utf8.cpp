// Portable UTF-8 <-> UTF-16 conversion.  Both builds decode with it, so
// malformed input gives the same U+FFFD on every target (the system
// decoders differ from one another on ill-formed sequences); the Windows
// build encodes with the system's converter, which agrees with this one,
// and the tests check that.
#include "platform/utf8.h"
#include "platform/utf8_block.h"
#include "platform/utf8_portable.h"
#include "platform/utf8_sequence.h"

namespace tvr {
namespace platform {
namespace portable {

namespace {

// Where a block that writes up to eight units after its own
// (DecodeUtf8BlockGathered) may go: where they are written over.  Its
// writes stay below the 64th unit, and the loop stops for want of room
// only with less than two units' room left, so with room for 65 it goes
// past them; with 24 bytes after the block's 64 it writes at least eight
// units more (every sequence of up to three bytes gives at least one, of
// four two).
constexpr int32_t kLooseBytes = kUtf8Block + 24;
constexpr int32_t kLooseRoom = kUtf8Block + 1;

// The decoding loop around a block decoder, `block` (DecodeUtf8Block,
// DecodeUtf8BlockShuffled or DecodeUtf8BlockAvx2, which give the same
// units), and `loose`, one that gives them too but may write up to eight
// units after them, taken where the text goes on long enough.
template <class Block, class Loose>
[[gnu::always_inline]] inline int32_t DecodeWith(Block block, Loose loose, const char* s, int32_t n, char16_t* out,
                                                 int32_t capacity) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
  int32_t i = 0, w = 0;
  int32_t blockFrom = 0;  // after a block that took nothing, the next try
  while (i < n) {
    // Runs of well-formed text a block at a time; where a block takes
    // nothing, the sequences one at a time for a while.
    if (i >= blockFrom && n - i >= kUtf8BlockReach && capacity - w >= kUtf8Block) {
      int32_t units;
      const int32_t taken = n - i >= kLooseBytes && capacity - w >= kLooseRoom ? loose(p + i, out + w, units)
                                                                             : block(p + i, out + w, units);
      i += taken;
      w += units;
      if (taken > 0) continue;
      blockFrom = i + 16;
    }
    // The common characters inline: ASCII, and well-formed three-byte
    // sequences (after 0xE0 the second byte is 0xA0..0xBF, after 0xED
    // 0x80..0x9F), decoded as DecodeUtf8Sequence would; with three bytes
    // left, without a branch on which of the two it is, as text mixes them
    // (Malayalam words, ASCII spaces).  Everything else goes to it.
    const unsigned char b = p[i];
    if (w < capacity && n - i >= 3) {
      const unsigned c1 = p[i + 1], c2 = p[i + 2];
      const bool ascii = b < 0x80;
      const bool three = (b & 0xF0u) == 0xE0u && (c1 & 0xC0u) == 0x80u && (c2 & 0xC0u) == 0x80u &&
                         (b != 0xE0 || c1 >= 0xA0) && (b != 0xED || c1 < 0xA0);
      if (ascii || three) {
        const unsigned wide = ((b & 0x0Fu) << 12) | ((c1 & 0x3Fu) << 6) | (c2 & 0x3Fu);
        out[w++] = static_cast<char16_t>(ascii ? b : wide);
        i += ascii ? 1 : 3;
        continue;
      }
    }
    if (w < capacity) {
      if (b < 0x80) {
        out[w++] = b;
        ++i;
        continue;
      }
      if (b >= 0xE1 && b <= 0xEF && b != 0xED && n - i >= 3 && (p[i + 1] & 0xC0) == 0x80 &&
          (p[i + 2] & 0xC0) == 0x80) {
        out[w++] = static_cast<char16_t>(((b & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu));
        i += 3;
        continue;
      }
    }
    char16_t units[2];
    int32_t count;
    bool replaced;
    const int32_t taken = DecodeUtf8Sequence(p + i, static_cast<std::size_t>(n - i), units, count, replaced);
    if (w + count > capacity) break;
    for (int32_t k = 0; k < count; ++k) out[w++] = units[k];
    i += taken;
  }
  return w;
}

// DecodeWith's blocks alone: while a block takes something and both the
// bytes and the room hold one.  Returns the bytes taken, `units` the units.
template <class Block, class Loose>
[[gnu::always_inline]] inline int32_t BlocksWith(Block block, Loose loose, const char* s, int32_t n, char16_t* out,
                                                 int32_t capacity, int32_t& units) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
  int32_t i = 0, w = 0;
  while (n - i >= kUtf8BlockReach && capacity - w >= kUtf8Block) {
    int32_t made;
    const int32_t taken = n - i >= kLooseBytes && capacity - w >= kLooseRoom ? loose(p + i, out + w, made)
                                                                           : block(p + i, out + w, made);
    if (taken == 0) break;
    i += taken;
    w += made;
  }
  units = w;
  return i;
}

#ifdef TVR_UTF8_BLOCK_SSSE3
[[gnu::target("ssse3")]] int32_t BlocksShuffled(const char* s, int32_t n, char16_t* out, int32_t capacity,
                                                int32_t& units) {
  auto block = [](const unsigned char* p, char16_t* o, int32_t& made)
                   __attribute__((target("ssse3"))) { return DecodeUtf8BlockShuffled(p, o, made); };
  return BlocksWith(block, block, s, n, out, capacity, units);
}
#ifdef TVR_UTF8_BLOCK_AVX2
[[gnu::target("avx2,popcnt")]] int32_t BlocksAvx2(const char* s, int32_t n, char16_t* out, int32_t capacity,
                                                  int32_t& units) {
  auto block = [](const unsigned char* p, char16_t* o, int32_t& made)
                   __attribute__((target("avx2,popcnt"))) { return DecodeUtf8BlockAvx2(p, o, made); };
  auto loose = [](const unsigned char* p, char16_t* o, int32_t& made)
                   __attribute__((target("avx2,popcnt"))) { return DecodeUtf8BlockGathered(p, o, made); };
  return BlocksWith(block, loose, s, n, out, capacity, units);
}
#endif
#endif

#ifdef TVR_UTF8_BLOCK_SSSE3
[[gnu::target("ssse3")]] int32_t DecodeShuffled(const char* s, int32_t n, char16_t* out, int32_t capacity) {
  auto block = [](const unsigned char* p, char16_t* o, int32_t& units)
                   __attribute__((target("ssse3"))) { return DecodeUtf8BlockShuffled(p, o, units); };
  return DecodeWith(block, block, s, n, out, capacity);
}
#ifdef TVR_UTF8_BLOCK_AVX2
[[gnu::target("avx2,popcnt")]] int32_t DecodeAvx2(const char* s, int32_t n, char16_t* out, int32_t capacity) {
  auto block = [](const unsigned char* p, char16_t* o, int32_t& units)
                   __attribute__((target("avx2,popcnt"))) { return DecodeUtf8BlockAvx2(p, o, units); };
  auto loose = [](const unsigned char* p, char16_t* o, int32_t& units)
                   __attribute__((target("avx2,popcnt"))) { return DecodeUtf8BlockGathered(p, o, units); };
  return DecodeWith(block, loose, s, n, out, capacity);
}
#endif
#endif

}  // namespace

int32_t Utf8ToUtf16(const char* s, int32_t n, char16_t* out, int32_t capacity) {
#ifdef TVR_UTF8_BLOCK_SSSE3
#ifdef TVR_UTF8_BLOCK_AVX2
  if (Utf8Avx2Available()) return DecodeAvx2(s, n, out, capacity);
#endif
  if (Utf8ShuffleAvailable()) return DecodeShuffled(s, n, out, capacity);
#endif
  auto block = [](const unsigned char* p, char16_t* o, int32_t& units) { return DecodeUtf8Block(p, o, units); };
  return DecodeWith(block, block, s, n, out, capacity);
}

int32_t Utf8BlocksToUtf16(const char* s, int32_t n, char16_t* out, int32_t capacity, int32_t& units) {
#ifdef TVR_UTF8_BLOCK_SSSE3
#ifdef TVR_UTF8_BLOCK_AVX2
  if (Utf8Avx2Available()) return BlocksAvx2(s, n, out, capacity, units);
#endif
  if (Utf8ShuffleAvailable()) return BlocksShuffled(s, n, out, capacity, units);
#endif
  auto block = [](const unsigned char* p, char16_t* o, int32_t& made) { return DecodeUtf8Block(p, o, made); };
  return BlocksWith(block, block, s, n, out, capacity, units);
}

int32_t Utf16ToUtf8(const char16_t* s, int32_t n, char* out, int32_t capacity) {
  if (out == nullptr || capacity <= 0) return 0;
  int32_t i = 0, w = 0;
  unsigned char* o = reinterpret_cast<unsigned char*>(out);
  while (i < n) {
    // Units outside the surrogates without a branch on their length: three
    // bytes stored, the length added.  The stores run up to two bytes
    // beyond the text written; the loop stops with at least two units left
    // and room for them, so the units after it write over those bytes and
    // nothing past the terminator is changed.
    while (n - i > 2 && capacity - w >= 10 && s[i] - 0xD800u >= 0x800u) {
      const unsigned u = s[i++];
      const unsigned length = 1u + (u >= 0x80) + (u >= 0x800);
      o[w] = static_cast<unsigned char>(length == 1 ? u : length == 2 ? 0xC0 | (u >> 6) : 0xE0 | (u >> 12));
      o[w + 1] = static_cast<unsigned char>(0x80 | ((length == 2 ? u : u >> 6) & 0x3F));
      o[w + 2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
      w += static_cast<int32_t>(length);
    }
    if (i == n) break;
    // ASCII and the BMP outside the surrogates inline, as
    // EncodeUtf8Sequence writes them; everything else goes to it.
    const char16_t u = s[i];
    if (u < 0x80) {
      if (w + 2 > capacity) break;
      o[w++] = static_cast<unsigned char>(u);
      ++i;
      continue;
    }
    if (u >= 0x800 && (u < 0xD800 || u > 0xDFFF)) {
      if (w + 4 > capacity) break;
      o[w] = static_cast<unsigned char>(0xE0 | (u >> 12));
      o[w + 1] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
      o[w + 2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
      w += 3;
      ++i;
      continue;
    }
    int32_t units;
    const int32_t len = Utf8LengthOf(s + i, static_cast<std::size_t>(n - i), units);
    if (w + len + 1 > capacity) break;
    int32_t bytes;
    bool replaced;
    i += EncodeUtf8Sequence(s + i, static_cast<std::size_t>(n - i), o + w, bytes, replaced);
    w += bytes;
  }
  out[w] = 0;
  return w;
}

namespace {

// A unit outside the surrogates as UTF-8, three bytes stored, of which its
// length (returned) are its own.
inline int32_t EncodeUnit(unsigned u, unsigned char* o) {
  const int32_t length = 1 + (u >= 0x80) + (u >= 0x800);
  o[0] = static_cast<unsigned char>(length == 1 ? u : length == 2 ? 0xC0 | (u >> 6) : 0xE0 | (u >> 12));
  o[1] = static_cast<unsigned char>(0x80 | ((length == 2 ? u : u >> 6) & 0x3F));
  o[2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
  return length;
}

int32_t EncodeUnits(const char16_t* s, std::size_t n, unsigned char* o) {
  unsigned char* const first = o;
  for (std::size_t i = 0; i < n; ++i) o += EncodeUnit(s[i], o);
  return static_cast<int32_t>(o - first);
}

#ifdef TVR_UTF8_BLOCK_SSSE3
// For four units, each one to three bytes long (two bits each, the length
// less one, the first unit lowest): the order that packs the bytes of
// their 32-bit lanes, and the bytes.
struct Utf8Packs {
  uint8_t order[256][16];
  uint8_t length[256];
};
constexpr Utf8Packs MakeUtf8Packs() {
  Utf8Packs t{};
  for (int pattern = 0; pattern < 256; ++pattern) {
    int w = 0;
    for (int i = 0; i < 4; ++i) {
      const int length = ((pattern >> (2 * i)) & 3) + 1;
      for (int k = 0; k < length && k < 3; ++k) t.order[pattern][w++] = static_cast<uint8_t>(4 * i + k);
    }
    t.length[pattern] = static_cast<uint8_t>(w);
    for (; w < 16; ++w) t.order[pattern][w] = 0x80;
  }
  return t;
}
constexpr Utf8Packs kUtf8Packs = MakeUtf8Packs();
// Four bits spread to every second bit: bit i to bit 2 i.
constexpr uint8_t kSpread[16] = {0x00, 0x01, 0x04, 0x05, 0x10, 0x11, 0x14, 0x15,
                                 0x40, 0x41, 0x44, 0x45, 0x50, 0x51, 0x54, 0x55};

// Eight units a load: each unit's one, two and three-byte forms made in a
// 32-bit lane, the one for its length kept, and the lanes of four units
// packed by a shuffle (16 bytes stored, up to 12 kept).
[[gnu::target("ssse3")]] int32_t EncodeUnitsShuffled(const char16_t* s, std::size_t n, unsigned char* o) {
  unsigned char* const first = o;
  const __m128i zero = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i one = _mm_cmpeq_epi16(_mm_srli_epi16(v, 7), zero);   // under 0x80
    const __m128i upTo2 = _mm_cmpeq_epi16(_mm_srli_epi16(v, 11), zero);  // under 0x800
    const unsigned longer = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(one, one))) & 0xFFu;
    const unsigned three = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(upTo2, upTo2))) & 0xFFu;
    for (int h = 0; h < 2; ++h) {
      const __m128i u = h == 0 ? _mm_unpacklo_epi16(v, zero) : _mm_unpackhi_epi16(v, zero);
      const __m128i isOne = h == 0 ? _mm_unpacklo_epi16(one, one) : _mm_unpackhi_epi16(one, one);
      const __m128i isTwo = h == 0 ? _mm_unpacklo_epi16(upTo2, upTo2) : _mm_unpackhi_epi16(upTo2, upTo2);
      const __m128i low = _mm_and_si128(u, _mm_set1_epi32(0x3F));
      const __m128i middle = _mm_and_si128(_mm_srli_epi32(u, 6), _mm_set1_epi32(0x3F));
      const __m128i bytes3 = _mm_or_si128(_mm_or_si128(_mm_srli_epi32(u, 12), _mm_slli_epi32(middle, 8)),
                                          _mm_or_si128(_mm_slli_epi32(low, 16), _mm_set1_epi32(0x008080E0)));
      const __m128i bytes2 =
          _mm_or_si128(_mm_or_si128(_mm_srli_epi32(u, 6), _mm_slli_epi32(low, 8)), _mm_set1_epi32(0x80C0));
      __m128i lanes = _mm_or_si128(_mm_and_si128(isTwo, bytes2), _mm_andnot_si128(isTwo, bytes3));
      lanes = _mm_or_si128(_mm_and_si128(isOne, u), _mm_andnot_si128(isOne, lanes));
      const unsigned pattern = kSpread[(longer >> (4 * h)) & 0xFu] + kSpread[(three >> (4 * h)) & 0xFu];
      const __m128i order = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kUtf8Packs.order[pattern]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(lanes, order));
      o += kUtf8Packs.length[pattern];
    }
  }
  return static_cast<int32_t>(o - first) + EncodeUnits(s + i, n - i, o);
}
#endif

}  // namespace

int32_t EncodeUtf8OutsideSurrogates(const char16_t* s, std::size_t n, char* out) {
  unsigned char* o = reinterpret_cast<unsigned char*>(out);
#ifdef TVR_UTF8_BLOCK_SSSE3
  if (Utf8ShuffleAvailable()) return EncodeUnitsShuffled(s, n, o);
#endif
  return EncodeUnits(s, n, o);
}

void Utf8OffsetsOf(const char16_t* s, std::size_t n, uint64_t from, uint64_t* offsets) {
  std::size_t i = 0;
#ifdef TVR_UTF8_BLOCK_SSE2
  // Eight units a load: their lengths, 3 less one for each bound below
  // (0x80, 0x800) the unit is under; their sums from the first, by three
  // shifted adds; each offset the sum before it, widened to 64 bits.
  const __m128i zero = _mm_setzero_si128();
  for (; i + 8 <= n; i += 8) {
    const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i length = _mm_add_epi16(_mm_set1_epi16(3), _mm_add_epi16(_mm_cmpeq_epi16(_mm_srli_epi16(u, 7), zero),
                                                                           _mm_cmpeq_epi16(_mm_srli_epi16(u, 11), zero)));
    __m128i sum = _mm_add_epi16(length, _mm_slli_si128(length, 2));
    sum = _mm_add_epi16(sum, _mm_slli_si128(sum, 4));
    sum = _mm_add_epi16(sum, _mm_slli_si128(sum, 8));
    const __m128i before = _mm_sub_epi16(sum, length);
    const __m128i base = _mm_set1_epi64x(static_cast<long long>(from));
    const __m128i low = _mm_unpacklo_epi16(before, zero), high = _mm_unpackhi_epi16(before, zero);
    __m128i* o = reinterpret_cast<__m128i*>(offsets + i);
    _mm_storeu_si128(o + 0, _mm_add_epi64(base, _mm_unpacklo_epi32(low, zero)));
    _mm_storeu_si128(o + 1, _mm_add_epi64(base, _mm_unpackhi_epi32(low, zero)));
    _mm_storeu_si128(o + 2, _mm_add_epi64(base, _mm_unpacklo_epi32(high, zero)));
    _mm_storeu_si128(o + 3, _mm_add_epi64(base, _mm_unpackhi_epi32(high, zero)));
    from += static_cast<uint64_t>(_mm_extract_epi16(sum, 7));
  }
#endif
  for (; i < n; ++i) {
    const unsigned u = s[i];
    offsets[i] = from;
    from += 1u + (u >= 0x80) + (u >= 0x800);
  }
}

// Longest prefix of s, in units, whose UTF-8 form fits `bytes` bytes.
int32_t Utf16PrefixFitting(const char16_t* s, int32_t n, int32_t bytes) {
  int32_t i = 0, w = 0;
  while (i < n) {
    int32_t units;
    const int32_t len = Utf8LengthOf(s + i, static_cast<std::size_t>(n - i), units);
    if (w + len > bytes) break;
    w += len;
    i += units;
  }
  return i;
}

}  // namespace portable
}  // namespace platform
}  // namespace tvr
