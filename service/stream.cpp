// The koriva_* interface (include/koriva.h).
#include "koriva.h"

#include <cstring>
#include <cstdint>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <new>
#include <vector>

#include "service/compare.h"
#include "service/formats.h"
#include "service/library.h"
#include "service/options.h"
#include "service/pipeline.h"
#include "service/stream_routes.h"

using namespace tvr;

struct koriva_stream {
  Format from;
  Format to;
  ConversionOptions options;
  StreamPipeline pipeline;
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

void ForgetText(koriva_stream* s) {
  for (auto& stage : s->pipeline.stages) stage->Reset();
  s->pipeline.output8.Clear();
  s->pipeline.output16.Clear();
}

// Output room from which the last stage writes straight into the caller's
// output rather than into the output window.
constexpr std::size_t kLendFrom = 1024;

template <class InUnit, class OutUnit>
int Convert(koriva_stream* s, Window<InUnit>& input, Window<OutUnit>& output, const InUnit* in, std::size_t inUnits,
            bool last, OutUnit* out, std::size_t outUnits, std::size_t& taken, std::size_t& made) {
  bool zero = false;
  for (;;) {
    bool moved = false;
    if (const std::size_t n = Drain(output, out + made, outUnits - made)) {
      made += n;
      moved = true;
    }
    if (!zero && !input.final && taken < inUnits) {
      const std::size_t n = Feed(input, in + taken, inUnits - taken, s->offset, zero);
      taken += n;
      moved = moved || n > 0;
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
  if (taken < inUnits || output.Unread() > 0) return KORIVA_FULL;
  if (last) {
    if (!s->pipeline.stages.back()->Done()) return KORIVA_FULL;
    ForgetText(s);
  }
  return KORIVA_OK;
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
  if (!BuildStreamPipeline(in, out, s->options, s->pipeline)) {
    delete s;
    return nullptr;
  }
  s->built = true;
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
    if (!BuildStreamPipeline(s->from, s->to, s->options, s->pipeline)) return KORIVA_ENOMEMORY;
    s->built = true;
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
