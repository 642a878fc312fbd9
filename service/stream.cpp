// The koriva_* interface (include/koriva.h).
#include "koriva.h"

#include <cstring>
#include <new>
#include <vector>

#include "service/compare.h"
#include "service/formats.h"
#include "service/library.h"
#include "service/options.h"
#include "service/pipeline.h"

using namespace tvr;

struct koriva_stream {
  Format from;
  Format to;
  ConversionOptions options;
  std::vector<unsigned char> text;     // the text so far, in input units
  std::vector<unsigned char> pending;  // output not yet handed out, in bytes
  std::size_t handed = 0;              // bytes of `pending` handed out
  bool finished = false;               // `pending` holds the whole output of a text
  uint64_t offset = 0;                 // input units since open or reset
  std::size_t lost = 0;
  uint64_t firstLostAt = 0;
  uint32_t firstLostChar = 0;
};

namespace {

std::size_t UnitBytes(Format f) { return IsUtf16Format(f) ? 2 : 1; }

bool IsZeroUnit(const unsigned char* p, std::size_t unitBytes) {
  return unitBytes == 2 ? (p[0] | p[1]) == 0 : p[0] == 0;
}

// Converts the whole text kept so far into `pending`.
bool ConvertKept(koriva_stream* s) {
  const std::size_t inBytes = UnitBytes(s->from), outBytes = UnitBytes(s->to);
  s->text.resize(s->text.size() + inBytes, 0);  // terminator
  const int64_t n = static_cast<int64_t>(s->text.size() / inBytes) - 1;
  const int64_t size = RequiredBufferSize(n);
  if (size > kMaxBufferSize) return false;
  std::vector<unsigned char> out(static_cast<std::size_t>(size) * outBytes);
  bool outOfMemory = false;
  const int32_t m = ConvertText(s->text.data(), s->from, out.data(), s->to, static_cast<int32_t>(size), &outOfMemory,
                                &s->options);
  if (outOfMemory) return false;
  out.resize(static_cast<std::size_t>(m) * outBytes);
  s->pending.swap(out);
  s->handed = 0;
  s->text.clear();
  s->finished = true;
  return true;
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
  return s;
}

KORIVA_API int KORIVA_CALL koriva_set(koriva_stream* stream, const char* key, const char* value) {
  if (stream == nullptr) return -1;
  return SetOption(stream->options, key, value) ? 0 : -1;
}

KORIVA_API int KORIVA_CALL koriva_convert(koriva_stream* s, const void* in, size_t in_units, int last, void* out,
                                          size_t out_units, size_t* in_used, size_t* out_made) {
  if (in_used != nullptr) *in_used = 0;
  if (out_made != nullptr) *out_made = 0;
  if (s == nullptr || (in == nullptr && in_units > 0) || (out == nullptr && out_units > 0)) return KORIVA_EARGUMENT;
  if (!LibraryReady()) return KORIVA_ENOTREADY;
  const std::size_t inBytes = UnitBytes(s->from), outBytes = UnitBytes(s->to);
  int status = KORIVA_OK;
  std::size_t taken = 0;
  if (!s->finished) {
    const unsigned char* p = static_cast<const unsigned char*>(in);
    while (taken < in_units && !IsZeroUnit(p + taken * inBytes, inBytes)) ++taken;
    try {
      s->text.insert(s->text.end(), p, p + taken * inBytes);
    } catch (const std::bad_alloc&) {
      return KORIVA_ENOMEMORY;
    }
    s->offset += taken;
    if (taken < in_units) status = KORIVA_EZERO;
    if (last && status == KORIVA_OK && !ConvertKept(s)) return KORIVA_ENOMEMORY;
  } else {
    taken = in_units;  // the text was complete: input of the same call again
  }
  if (in_used != nullptr) *in_used = taken;
  const std::size_t left = (s->pending.size() - s->handed) / outBytes;
  const std::size_t n = left < out_units ? left : out_units;
  if (n > 0) std::memcpy(out, s->pending.data() + s->handed, n * outBytes);
  s->handed += n * outBytes;
  if (out_made != nullptr) *out_made = n;
  if (status != KORIVA_OK) return status;
  if (s->handed < s->pending.size()) return KORIVA_FULL;
  if (s->finished) {
    s->finished = false;
    s->pending.clear();
    s->handed = 0;
  }
  return KORIVA_OK;
}

KORIVA_API size_t KORIVA_CALL koriva_lost(const koriva_stream* s, uint64_t* first_at, uint32_t* first_char) {
  if (s == nullptr) return 0;
  if (s->lost > 0) {
    if (first_at != nullptr) *first_at = s->firstLostAt;
    if (first_char != nullptr) *first_char = s->firstLostChar;
  }
  return s->lost;
}

KORIVA_API void KORIVA_CALL koriva_reset(koriva_stream* s) {
  if (s == nullptr) return;
  s->text.clear();
  s->pending.clear();
  s->handed = 0;
  s->finished = false;
  s->offset = 0;
  s->lost = 0;
}

KORIVA_API void KORIVA_CALL koriva_close(koriva_stream* s) { delete s; }

KORIVA_API const char* KORIVA_CALL koriva_version(void) { return TVR_KORIVA_VERSION; }

KORIVA_API int KORIVA_CALL koriva_compare(const void* a, const char* format_a, const void* b, const char* format_b) {
  const Format fa = FindFormatOrAlias(format_a), fb = FindFormatOrAlias(format_b);
  if (!CanCompare(fa) || !CanCompare(fb) || a == nullptr || b == nullptr || !LibraryReady()) return -2;
  return CompareText(a, fa, b, fb);
}

KORIVA_API size_t KORIVA_CALL koriva_sort_key(const void* text, const char* format, unsigned char* key,
                                             size_t key_bytes) {
  const Format f = FindFormatOrAlias(format);
  if (!CanCompare(f) || text == nullptr || !LibraryReady()) return 0;
  std::vector<char16_t> form;
  if (f == Format::CollCode) {
    const char16_t* t = static_cast<const char16_t*>(text);
    form.assign(t, t + MeasureText(text, f));
  } else {
    const int64_t size = RequiredBufferSize(MeasureText(text, f));
    if (size > kMaxBufferSize) return 0;
    form.resize(static_cast<std::size_t>(size));
    const int32_t m = ConvertText(text, f, form.data(), Format::CollCode, static_cast<int32_t>(size));
    form.resize(static_cast<std::size_t>(m));
  }
  // Each unit low byte first: the byte order the comparison defines.
  const std::size_t length = 2 * form.size();
  if (key != nullptr && length <= key_bytes) {
    for (std::size_t i = 0; i < form.size(); ++i) {
      key[2 * i] = static_cast<unsigned char>(form[i] & 0xFF);
      key[2 * i + 1] = static_cast<unsigned char>(form[i] >> 8);
    }
  }
  return length;
}

KORIVA_API const koriva_format_info* KORIVA_CALL koriva_formats(size_t* count) {
  static const struct Table {
    koriva_format_info rows[kFormatCount];
    Table() {
      for (int i = 0; i < kFormatCount; ++i) {
        const FormatDescriptor& d = kFormatDescriptors[i];
        const Format f = static_cast<Format>(i);
        rows[i] = {d.name, d.aliases, d.unitBytes, CanRead(f), CanWrite(f), CanCompare(f), d.textForm, d.description};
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
