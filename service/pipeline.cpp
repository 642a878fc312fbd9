// The conversion pipeline.  The input stage turns the caller's text into
// TvrCode in work buffer A (some formats pass through buffer B on the way);
// the output stage turns A into the requested format in the caller's buffer
// (the UTF-8 outputs through B).  One descriptor per format says which
// stage runs; a null stage means the format has no route in that role.
#include "service/pipeline.h"

#include "core/step_loop.h"
#include "platform/utf8.h"
#include "service/app.h"

namespace tvr {
namespace {

constexpr int32_t kWhole = -1;

// An input stage reads `n` units of `input` and leaves TvrCode in ws.a.
using InputStage = void (*)(CTvr_KorivaApp& app, ConversionWorkspace& ws, const void* input, int32_t n);
// An output stage writes the TvrCode in ws.a into `output`.
using OutputStage = void (*)(CTvr_KorivaApp& app, ConversionWorkspace& ws, void* output, int32_t capacity);

const char* Bytes(const void* p) { return static_cast<const char*>(p); }
const char16_t* Units(const void* p) { return static_cast<const char16_t*>(p); }

// Decodes n UTF-8 bytes into `dst` and terminates them: converters read up
// to the terminator, and a step may look past the unit it converts.  n bytes
// give at most n units, and the buffer holds 20 n + 4096 bytes.
void DecodeUtf8(const char* src, int32_t n, char16_t* dst, int32_t capacity16) {
  const int32_t m = platform::Utf8ToUtf16(src, n, dst, capacity16 - 1);
  dst[m] = 0;
}

// ---- input stages ----

void TvrCodeIn(CTvr_KorivaApp& app, ConversionWorkspace& ws, const void* in, int32_t n) {
  app.normaliser.Normalise(Bytes(in), n, ws.a, ws.capacity);
}
void UnicodeIn(CTvr_KorivaApp& app, ConversionWorkspace& ws, const void* in, int32_t n) {
  app.unicode.ToTvrCode(Units(in), n, ws.a, ws.capacity);
}
void Utf8In(CTvr_KorivaApp& app, ConversionWorkspace& ws, const void* in, int32_t n) {
  DecodeUtf8(Bytes(in), n, ws.b16(), ws.capacity16());
  app.unicode.ToTvrCode(ws.b16(), kWhole, ws.a, ws.capacity);
}
void CollCodeIn(CTvr_KorivaApp& app, ConversionWorkspace& ws, const void* in, int32_t n) {
  app.collation.ToTvrCode(Units(in), n, ws.a, ws.capacity);
}

// ---- output stages ----

void TvrCodeOut(CTvr_KorivaApp&, ConversionWorkspace& ws, void* out, int32_t capacity) {
  // A plain byte copy: the cut may fall inside an escape.
  char* o = static_cast<char*>(out);
  int32_t i = 0;
  for (; i < capacity - 1 && ws.a[i] != 0; ++i) o[i] = ws.a[i];
  o[i] = 0;
}
void UnicodeOut(CTvr_KorivaApp& app, ConversionWorkspace& ws, void* out, int32_t capacity) {
  app.unicode.FromTvrCode(ws.a, kWhole, static_cast<char16_t*>(out), capacity);
}
void Utf8Out(CTvr_KorivaApp& app, ConversionWorkspace& ws, void* out, int32_t capacity) {
  app.unicode.FromTvrCode(ws.a, kWhole, ws.b16(), ws.capacity16());
  platform::Utf16ToUtf8(ws.b16(), TextLength(ws.b16()), static_cast<char*>(out), capacity);
}
void CollCodeOut(CTvr_KorivaApp& app, ConversionWorkspace& ws, void* out, int32_t capacity) {
  app.collation.FromTvrCode(ws.a, kWhole, static_cast<char16_t*>(out), capacity);
}

struct FormatRoute {
  InputStage reader;
  OutputStage writer;
};

// Indexed by Format; the single place that routes.
const FormatRoute kRoutes[kFormatCount] = {
    /* MALTRANS       */ {nullptr, nullptr},
    /* TVRKBD         */ {nullptr, nullptr},  // input only
    /* INSCRIPT       */ {nullptr, nullptr},  // input only
    /* TVRCODE        */ {TvrCodeIn, TvrCodeOut},
    /* ANSI           */ {nullptr, nullptr},
    /* UNICODE        */ {UnicodeIn, UnicodeOut},
    /* UTF-8          */ {Utf8In, Utf8Out},
    /* COLLCODE       */ {CollCodeIn, CollCodeOut},
    /* ISO15919_ANSI  */ {nullptr, nullptr},
    /* ISO15919       */ {nullptr, nullptr},
    /* ISO15919_UTF_8 */ {nullptr, nullptr},
    /* BRAILLE        */ {nullptr, nullptr},  // output only
};

void MakeEmpty(void* output, Format f) {
  if (IsUtf16Format(f))
    static_cast<char16_t*>(output)[0] = 0;
  else
    static_cast<char*>(output)[0] = 0;
}

}  // namespace

int32_t ConvertText(const void* input, Format in, void* output, Format out, int32_t capacity, bool* outOfMemory) {
  if (outOfMemory != nullptr) *outOfMemory = false;
  const int32_t n = MeasureText(input, in);
  const int64_t size = RequiredBufferSize(n);
  if (capacity == 0) return size <= kMaxBufferSize ? static_cast<int32_t>(size) : 0;

  MakeEmpty(output, out);
  ConversionWorkspace& ws = TheWorkspace();
  CTvr_KorivaApp& app = TheApp();
  platform::MutexLock lock(ws.mutex);

  if (size > kMaxBufferSize || !ws.Reserve(static_cast<int32_t>(size))) {
    if (outOfMemory != nullptr) *outOfMemory = true;
    if (!IsUtf16Format(out)) {
      static const char kMessage[] = "Out of memory.";
      char* o = static_cast<char*>(output);
      int32_t i = 0;
      for (; i < capacity - 1 && kMessage[i] != 0; ++i) o[i] = kMessage[i];
      o[i] = 0;
    }
    return 0;
  }

  const FormatRoute& from = kRoutes[static_cast<int>(in)];
  if (from.reader == nullptr) return 0;
  from.reader(app, ws, input, n);
  const FormatRoute& to = kRoutes[static_cast<int>(out)];
  if (to.writer == nullptr) return 0;
  to.writer(app, ws, output, capacity);
  return MeasureText(output, out);
}

}  // namespace tvr
