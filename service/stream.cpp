// The koriva_* interface (include/koriva.h).
#include "koriva.h"

#include <algorithm>
#include <cstring>
#include <cstdint>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <new>
#include <vector>

#include "platform/utf8.h"
#include "service/app.h"
#include "service/compare.h"
#include "service/formats.h"
#include "service/library.h"
#include "service/options.h"
#include "service/pipeline.h"
#include "service/stream_routes.h"

using namespace tvr;

// Between the Unicode formats (RoundTripsThroughTvrCode) whole words go
// past the stages: the text up to the last space taken is converted as
// TvrConvert converts it (a text cut after a space converts as its parts
// do), and the units after that space wait for the rest of their word.
// A word the round trip cannot take for a stream goes through the stages
// to its space, where their text ends (the same cut), and the bypass goes
// on after it: a word longer than kCarryMost (a stream holds back no more
// than its stages would), one with a U+FFFD from the decoding or, for
// UTF-8 out, a surrogate (losses, which the stages count), and one the
// output room is too small for.  A zero unit sends the rest of the text
// through the stages, which say where it is.
struct RoundTripBypass {
  bool on = false;      // the formats and options allow it
  bool stages = false;  // the text goes through the stages from where it stopped
  bool word = false;    // ... to the first space from spaceFrom on, not to the end of the text
  uint64_t spaceFrom = 0;
  std::vector<char> carry8, text8;  // the units of a word begun; a word begun and a piece
  std::vector<char16_t> carry16, text16;
  std::vector<char16_t> units;  // a UTF-8 piece's units, terminated
  std::vector<char> codes;      // the TvrCode of the parts converted step by step
};

struct koriva_stream {
  Format from;
  Format to;
  ConversionOptions options;
  StreamPipeline pipeline;
  RoundTripBypass bypass;
  bool built = false;    // the pipeline has the current options
  bool inText = false;   // a text has begun and not ended
  uint64_t offset = 0;   // input units since open or reset
  LossLog lost;
};

namespace {

// Copies the units of `in[0..m)` before its first zero unit (all m if
// none) to `out`; returns how many.  Bytes through the C library's scan
// and copy; UTF-16 units eight at a time (SSE2: a load checked for a zero
// unit, then stored), else four at a time (a word with a zero unit found
// by the borrow it leaves), then one at a time.
std::size_t CopyNonZero(const char* in, std::size_t m, char* out) {
  const void* zero = std::memchr(in, 0, m);
  const std::size_t n = zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - in) : m;
  std::memcpy(out, in, n);
  return n;
}
std::size_t CopyNonZero(const char16_t* in, std::size_t m, char16_t* out) {
  std::size_t i = 0;
#ifdef __SSE2__
  const __m128i zeros = _mm_setzero_si128();
  for (; i + 8 <= m; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(v, zeros)) != 0) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
  }
#else
  for (; i + 4 <= m; i += 4) {
    uint64_t v;
    std::memcpy(&v, in + i, sizeof v);
    if (((v - 0x0001000100010001u) & ~v & 0x8000800080008000u) != 0) break;
    std::memcpy(out + i, &v, sizeof v);
  }
#endif
  for (; i < m && in[i] != 0; ++i) out[i] = in[i];
  return i;
}

// Copies input units into the first stage's window up to a zero unit or
// until the window is full.  Returns the units taken; `zero` says whether a
// zero unit stopped it.
template <class Unit>
std::size_t Feed(Window<Unit>& w, const Unit* in, std::size_t n, uint64_t& offset, bool& zero) {
  const std::size_t room = w.Room();
  const std::size_t m = n < room ? n : room;
  const std::size_t i = CopyNonZero(in, m, w.Data() + w.end);
  zero = i < m;
  w.ContinueAt(offset);  // the input window keeps its offsets in a row
  w.Commit(i);
  offset += i;
  return i;
}

// Hands out up to `room` units of the output window.
template <class Unit>
std::size_t Drain(Window<Unit>& w, Unit* out, std::size_t room) {
  const std::size_t n = w.Unread() < room ? w.Unread() : room;
  if (n > 0) std::memcpy(out, w.Data() + w.begin, n * sizeof(Unit));
  w.Consume(n);
  return n;
}

void ResetStages(koriva_stream* s) {
  for (auto& stage : s->pipeline.stages) stage->Reset();
  s->pipeline.output8.Clear();
  s->pipeline.output16.Clear();
}

void ForgetText(koriva_stream* s) {
  ResetStages(s);
  s->bypass.stages = false;
  s->bypass.carry8.clear();
  s->bypass.carry16.clear();
}

// The pipeline and, with it, whether the bypass may run.
bool Build(koriva_stream* s) {
  if (!BuildStreamPipeline(s->from, s->to, s->options, s->pipeline)) return false;
  s->bypass.on = RoundTripsThroughTvrCode(s->from, s->to, s->options);
  s->built = true;
  return true;
}

// Input units a round trip takes at most, and the longest word that waits
// for its space past the stages: the steps' reach.
constexpr std::size_t kBypassPiece = 16384;
constexpr std::size_t kCarryMost = kStepReach;

std::vector<char>& Carry(RoundTripBypass& b, const char*) { return b.carry8; }
std::vector<char16_t>& Carry(RoundTripBypass& b, const char16_t*) { return b.carry16; }
std::vector<char>& Text(RoundTripBypass& b, const char*) { return b.text8; }
std::vector<char16_t>& Text(RoundTripBypass& b, const char16_t*) { return b.text16; }

// Whether any of the `n` units at `s` is at least `from` and below `from`
// + `count` (1 to 0x10000): eight units a check where SSE2 has them (their
// distance from `from`, less count - 1 as far as it goes, is zero for
// those).
bool AnyIn(const char16_t* s, std::size_t n, unsigned from, unsigned count) {
  std::size_t i = 0;
#ifdef __SSE2__
  const __m128i base = _mm_set1_epi16(static_cast<short>(from));
  const __m128i most = _mm_set1_epi16(static_cast<short>(count - 1));
  const __m128i zeros = _mm_setzero_si128();
  for (; i + 8 <= n; i += 8) {
    const __m128i d = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), base);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(d, most), zeros)) != 0) return true;
  }
#endif
  for (; i < n; ++i)
    if (static_cast<uint16_t>(s[i] - from) < count) return true;
  return false;
}

// Whether the `n` units at `s` hold a zero unit.
bool HasZero(const char* s, std::size_t n) { return n > 0 && std::memchr(s, 0, n) != nullptr; }
bool HasZero(const char16_t* s, std::size_t n) { return AnyIn(s, n, 0, 1); }

// The units of `text[0..n)`: UTF-8 decoded into b.units, terminated, or
// null where the decoding replaced something (or the text holds U+FFFD
// itself).
const char16_t* UnitsOf(RoundTripBypass& b, const char* text, std::size_t n, int32_t& units) {
  b.units.resize(n + 1);
  units = platform::Utf8ToUtf16(text, static_cast<int32_t>(n), b.units.data(), static_cast<int32_t>(n));
  b.units[static_cast<std::size_t>(units)] = 0;
  return AnyIn(b.units.data(), static_cast<std::size_t>(units), 0xFFFD, 1) ? nullptr : b.units.data();
}
// UTF-16: the text itself, which goes on after them (to a terminator): a
// step before a space sees the same past it whatever follows.
const char16_t* UnitsOf(RoundTripBypass&, const char16_t* text, std::size_t n, int32_t& units) {
  units = static_cast<int32_t>(n);
  return text;
}

// Hands the word begun to the stages: where `word`, to the first space at
// least `skip` units after it, else to the end of the text.
template <class InUnit>
void ToStages(koriva_stream* s, Window<InUnit>& input, bool word = true, std::size_t skip = 0) {
  RoundTripBypass& b = s->bypass;
  std::vector<InUnit>& carry = Carry(b, static_cast<const InUnit*>(nullptr));
  if (!carry.empty()) {
    bool zero = false;
    Feed(input, carry.data(), carry.size(), s->offset, zero);  // fits: the window is empty, the word short
    carry.clear();
  }
  b.stages = true;
  b.word = word;
  b.spaceFrom = s->offset + skip;
}

// The bypass: KORIVA_OK or KORIVA_FULL as Convert returns them, or -1
// where the stages are to go on from `taken` and `made`.
template <class InUnit, class OutUnit>
int Bypass(koriva_stream* s, Window<InUnit>& input, const InUnit* in, std::size_t inUnits, bool last, OutUnit* out,
           std::size_t outUnits, std::size_t& taken, std::size_t& made) {
  RoundTripBypass& b = s->bypass;
  std::vector<InUnit>& carry = Carry(b, in);
  std::vector<InUnit>& text = Text(b, in);
  const CMal_TvrCode_UNICODE& unicode = TheApp().unicode;
  constexpr bool kUtf8Out = sizeof(OutUnit) == 1;
  // Output units a unit gives in running text, and at most (an atomic
  // chillu): a piece is sized by the first, and where it does not fit
  // after all, by the second.
  constexpr std::size_t kUsual = kUtf8Out ? 3 : 1;
  constexpr std::size_t kMost = kUtf8Out ? 9 : 3;
  std::size_t growth = kUsual;
  auto stages = [&]() -> int {
    if (made > 0) return KORIVA_FULL;  // the caller makes room, and the next call goes on
    ToStages(s, input);
    return -1;
  };
  for (;;) {
    // Carry and a piece of input, no more units (and so no more UTF-8
    // bytes) than the room takes at `growth`.
    const std::size_t room = outUnits - made;
    const std::size_t fits = room > 0 ? (room - 1) / growth : 0;
    if (fits <= carry.size()) return stages();
    const std::size_t piece = std::min({inUnits - taken, kBypassPiece, fits - carry.size()});
    if (HasZero(in + taken, piece)) {
      ToStages(s, input, false);
      return -1;
    }
    // UTF-8 is decoded from the caller's bytes where no word is begun;
    // UTF-16 is copied, to be terminated.
    const bool view = sizeof(InUnit) == 1 && carry.empty();
    if (!view) {
      text.assign(carry.begin(), carry.end());
      text.insert(text.end(), in + taken, in + taken + piece);
      text.push_back(0);
    }
    const InUnit* const at = view ? in + taken : text.data();
    const std::size_t size = view ? piece : text.size() - 1;
    const bool ends = last && taken + piece == inUnits;
    std::size_t cut = size;  // after the last space, or the end of the text
    if (!ends) {
      while (cut > 0 && at[cut - 1] != InUnit{' '}) --cut;
    }
    if (cut == 0) {
      if (ends) return KORIVA_OK;  // nothing left
      if (piece < std::min(inUnits - taken, kBypassPiece)) return stages();  // the word does not fit the room
      if (size > kCarryMost) {
        ToStages(s, input);
        return -1;
      }
      carry.assign(at, at + size);
      taken += piece;
      return KORIVA_OK;
    }
    int32_t units;
    const char16_t* const read = UnitsOf(b, at, cut, units);
    if (read == nullptr || (kUtf8Out && AnyIn(read, static_cast<std::size_t>(units), 0xD800, 0x800))) {
      // The stages take the words to the cut.
      ToStages(s, input, true, cut - carry.size() - 1);
      return -1;
    }
    b.codes.resize(std::max(b.codes.size(), 20 * static_cast<std::size_t>(units) + 4096));
    const int32_t capacity = static_cast<int32_t>(std::min<std::size_t>(room, INT32_MAX));
    const int32_t written =
        kUtf8Out ? unicode.RoundTripToUtf8(read, units, reinterpret_cast<char*>(out + made), capacity, b.codes.data())
                 : unicode.RoundTripToUtf16(read, units, reinterpret_cast<char16_t*>(out + made), capacity,
                                            b.codes.data());
    if (written < 0) {
      if (growth == kMost) {  // cannot be: the room holds the most the units give
        ToStages(s, input);
        return -1;
      }
      growth = kMost;
      continue;
    }
    made += static_cast<std::size_t>(written);
    taken += cut - carry.size();  // a word begun has no space: the cut is past it
    s->offset += cut;
    carry.clear();
    if (ends && cut == size) return KORIVA_OK;
  }
}

// Output room from which the last stage writes straight into the caller's
// output rather than into the output window.
constexpr std::size_t kLendFrom = 1024;

template <class InUnit, class OutUnit>
int Convert(koriva_stream* s, Window<InUnit>& input, Window<OutUnit>& output, const InUnit* in, std::size_t inUnits,
            bool last, OutUnit* out, std::size_t outUnits, std::size_t& taken, std::size_t& made) {
  for (;;) {
    if (s->bypass.on && !s->bypass.stages) {
      const int status = Bypass(s, input, in, inUnits, last, out, outUnits, taken, made);
      if (status >= 0) return status;
    }
    // Through the stages: to the end of the text, or where the bypass
    // handed them a word, to its space.
    const bool word = s->bypass.stages && s->bypass.word;
    bool zero = false;
    for (;;) {
      bool moved = false;
      if (const std::size_t n = Drain(output, out + made, outUnits - made)) {
        made += n;
        moved = true;
      }
      if (!zero && !input.final && taken < inUnits) {
        std::size_t want = inUnits - taken;
        if (word) {
          const uint64_t skip = s->bypass.spaceFrom > s->offset ? s->bypass.spaceFrom - s->offset : 0;
          const InUnit* space = std::find(in + taken + std::min<uint64_t>(skip, want), in + inUnits, InUnit{' '});
          if (space != in + inUnits) want = static_cast<std::size_t>(space - (in + taken)) + 1;
        }
        const std::size_t n = Feed(input, in + taken, want, s->offset, zero);
        taken += n;
        moved = moved || n > 0;
        // The word's space: its text ends there.
        if (word && !zero && n == want && in[taken - 1] == InUnit{' '}) input.final = true;
      }
      if (last && !zero && taken == inUnits && !input.final) {
        input.final = true;
        moved = true;
      }
      // With the output window empty and room enough, the last stage writes
      // into the caller's output itself (the terminator it keeps after its
      // units stays inside the room).
      const bool lend = output.Unread() == 0 && outUnits - made > kLendFrom;
      if (lend) output.Lend(out + made, outUnits - made - 1);
      for (auto& stage : s->pipeline.stages) moved = stage->Run(s->lost) || moved;
      if (lend) made += output.Reclaim();
      if (!moved) break;
    }
    if (zero) return KORIVA_EZERO;
    if (word && input.final && !(last && taken == inUnits)) {
      // The word is through: the stages start afresh and the bypass goes on.
      if (output.Unread() > 0 || !s->pipeline.stages.back()->Done()) return KORIVA_FULL;
      ResetStages(s);
      s->bypass.stages = false;
      continue;
    }
    if (taken < inUnits || output.Unread() > 0) return KORIVA_FULL;
    if (last) {
      if (!s->pipeline.stages.back()->Done()) return KORIVA_FULL;
      ForgetText(s);
    }
    return KORIVA_OK;
  }
}

}  // namespace

extern "C" {

KORIVA_API koriva_stream* KORIVA_CALL koriva_open(const char* from, const char* to) {
  const Format in = FindFormatOrAlias(from);
  const Format out = FindFormatOrAlias(to);
  if (!CanRead(in) || !CanWrite(out) || !LibraryReady()) return nullptr;
  koriva_stream* s = new (std::nothrow) koriva_stream();
  if (s == nullptr) return nullptr;
  s->from = in;
  s->to = out;
  if (!Build(s)) {
    delete s;
    return nullptr;
  }
  return s;
}

KORIVA_API int KORIVA_CALL koriva_set(koriva_stream* stream, const char* key, const char* value) {
  if (stream == nullptr || !SetOption(stream->options, key, value)) return -1;
  stream->built = false;
  return 0;
}

KORIVA_API int KORIVA_CALL koriva_convert(koriva_stream* s, const void* in, size_t in_units, int last, void* out,
                                          size_t out_units, size_t* in_used, size_t* out_made) {
  if (in_used != nullptr) *in_used = 0;
  if (out_made != nullptr) *out_made = 0;
  if (s == nullptr || (in == nullptr && in_units > 0) || (out == nullptr && out_units > 0)) return KORIVA_EARGUMENT;
  if (!LibraryReady()) return KORIVA_ENOTREADY;
  if (!s->built && !s->inText) {
    // New options: a new pipeline, from the next text on.
    if (!Build(s)) return KORIVA_ENOMEMORY;
  }
  std::size_t taken = 0, made = 0;
  StreamPipeline& p = s->pipeline;
  int status;
  const bool wideIn = p.input16 != nullptr, wideOut = IsUtf16Format(s->to);
  if (wideIn && wideOut)
    status = Convert(s, *p.input16, p.output16, static_cast<const char16_t*>(in), in_units, last != 0,
                     static_cast<char16_t*>(out), out_units, taken, made);
  else if (wideIn)
    status = Convert(s, *p.input16, p.output8, static_cast<const char16_t*>(in), in_units, last != 0,
                     static_cast<char*>(out), out_units, taken, made);
  else if (wideOut)
    status = Convert(s, *p.input8, p.output16, static_cast<const char*>(in), in_units, last != 0,
                     static_cast<char16_t*>(out), out_units, taken, made);
  else
    status = Convert(s, *p.input8, p.output8, static_cast<const char*>(in), in_units, last != 0,
                     static_cast<char*>(out), out_units, taken, made);
  if (in_used != nullptr) *in_used = taken;
  if (out_made != nullptr) *out_made = made;
  s->inText = !(last && status == KORIVA_OK);
  return status;
}

KORIVA_API size_t KORIVA_CALL koriva_lost(const koriva_stream* s, uint64_t* first_at, uint32_t* first_char) {
  if (s == nullptr) return 0;
  if (s->lost.count > 0) {
    if (first_at != nullptr) *first_at = s->lost.firstAt;
    if (first_char != nullptr) *first_char = s->lost.firstChar;
  }
  return static_cast<size_t>(s->lost.count);
}

KORIVA_API void KORIVA_CALL koriva_reset(koriva_stream* s) {
  if (s == nullptr) return;
  ForgetText(s);
  s->inText = false;
  s->offset = 0;
  s->lost = LossLog();
}

KORIVA_API void KORIVA_CALL koriva_close(koriva_stream* s) { delete s; }

KORIVA_API const char* KORIVA_CALL koriva_version(void) { return TVR_KORIVA_VERSION; }

KORIVA_API int KORIVA_CALL koriva_compare(const void* a, const char* format_a, const void* b, const char* format_b) {
  if (a == nullptr || b == nullptr || !LibraryReady()) return -2;
  // The same name twice is looked up once.
  const Format fa = FindFormatOrAlias(format_a);
  return CompareTextReentrant(a, fa, b, format_b == format_a ? fa : FindFormatOrAlias(format_b));
}

KORIVA_API size_t KORIVA_CALL koriva_sort_key(const void* text, const char* format, unsigned char* key,
                                             size_t key_bytes) {
  if (text == nullptr || !LibraryReady()) return 0;
  return MakeSortKey(text, FindFormatOrAlias(format), key, key_bytes);
}

KORIVA_API const koriva_format_info* KORIVA_CALL koriva_formats(size_t* count) {
  static const struct Table {
    koriva_format_info rows[kFormatCount];
    Table() {
      for (int i = 0; i < kFormatCount; ++i) {
        const FormatDescriptor& d = kFormatDescriptors[i];
        const Format f = static_cast<Format>(i);
        rows[i] = {d.name, d.aliases, d.unitBytes, CanRead(f), CanWrite(f), d.comparable, d.textForm, d.description};
      }
    }
  } table;
  if (count != nullptr) *count = kFormatCount;
  return table.rows;
}

KORIVA_API const char* KORIVA_CALL koriva_format_name(const char* name_or_alias) {
  const Format f = FindFormatOrAlias(name_or_alias);
  return f == Format::Unknown ? nullptr : FormatName(f);
}

KORIVA_API const koriva_option_info* KORIVA_CALL koriva_options(size_t* count) {
  if (count != nullptr) *count = kOptionCount;
  return kOptionDescriptors;
}

}  // extern "C"
