// The conversion pipeline.  The input stage turns the caller's text into
// TvrCode in work buffer A (some formats pass through buffer B on the way);
// the output stage turns A into the requested format in the caller's buffer
// (the UTF-8 outputs through B).  One descriptor per format says which
// stage runs; a null stage means the format has no route in that role.
#include "service/pipeline.h"

#include <cstring>
#include <utility>

#include "core/step_loop.h"
#include "platform/utf8.h"
#include "service/app.h"
#include "service/western_digits.h"
#include "service/routes.h"

namespace tvr {
namespace {

constexpr int32_t kWhole = -1;

const char* Bytes(const void* p) { return static_cast<const char*>(p); }
const char16_t* Units(const void* p) { return static_cast<const char16_t*>(p); }
char16_t* Units(char* p) { return reinterpret_cast<char16_t*>(p); }

// Decodes n UTF-8 bytes into `dst` and terminates them: converters read up
// to the terminator, and a step may look past the unit it converts.  n bytes
// give at most n units, and the buffer holds 20 n + 4096 bytes.  Returns the
// number of units (no byte but the terminator decodes to U+0000).
int32_t DecodeUtf8(const char* src, int32_t n, char* dst, int32_t capacity) {
  const int32_t m = platform::Utf8ToUtf16(src, n, Units(dst), capacity / 2 - 1);
  Units(dst)[m] = 0;
  return m;
}

}  // namespace

namespace whole {

// ---- input stages ----

void MalTransIn(const CTvr_KorivaApp& app, const ConversionOptions&, const void* in, int32_t n, char* out, char*, int32_t cap) {
  app.malTrans.ToTvrCode(Bytes(in), n, out, cap);
}
void TvrKbdIn(const CTvr_KorivaApp& app, const ConversionOptions&, const void* in, int32_t n, char* out, char*, int32_t cap) {
  app.tvrKbd.ToTvrCode(Bytes(in), n, out, cap);
}
void InscriptIn(const CTvr_KorivaApp& app, const ConversionOptions& options, const void* in, int32_t n, char* out, char* scratch, int32_t cap) {
  app.inscript.ToTvrCode(Bytes(in), n, scratch, cap, options.language);
  app.normaliser.Normalise(scratch, kWhole, out, cap);
}
void TvrCodeIn(const CTvr_KorivaApp& app, const ConversionOptions&, const void* in, int32_t n, char* out, char*, int32_t cap) {
  app.normaliser.Normalise(Bytes(in), n, out, cap);
}
void UnicodeIn(const CTvr_KorivaApp& app, const ConversionOptions&, const void* in, int32_t n, char* out, char*, int32_t cap) {
  app.unicode.ToTvrCode(Units(in), n, out, cap);
}
void Utf8In(const CTvr_KorivaApp& app, const ConversionOptions&, const void* in, int32_t n, char* out, char* scratch, int32_t cap) {
  DecodeUtf8(Bytes(in), n, scratch, cap);
  app.unicode.ToTvrCode(Units(scratch), kWhole, out, cap);
}
void AnsiIn(const CTvr_KorivaApp& app, const ConversionOptions&, const void* in, int32_t n, char* out, char*, int32_t cap) {
  app.ansi.ToTvrCode(Bytes(in), n, out, cap);
}
// The romanization readers yield codes that Malayalam does not write; the
// normaliser folds them, in the readers' own steps.
void Iso15919AnsiIn(const CTvr_KorivaApp& app, const ConversionOptions&, const void* in, int32_t n, char* out, char*, int32_t cap) {
  app.iso15919AnsiFolded.Read(Bytes(in), n, out, cap);  // the folding in the reader's steps
}
void Iso15919In(const CTvr_KorivaApp& app, const ConversionOptions&, const void* in, int32_t n, char* out, char*, int32_t cap) {
  app.iso15919.ToFoldedTvrCode(Units(in), n, out, cap, app.normaliser);
}
void Iso15919Utf8In(const CTvr_KorivaApp& app, const ConversionOptions&, const void* in, int32_t n, char* out, char* scratch, int32_t cap) {
  const int32_t units = DecodeUtf8(Bytes(in), n, scratch, cap);
  app.iso15919.ToFoldedTvrCode(Units(scratch), units, out, cap, app.normaliser);
}
void CollCodeIn(const CTvr_KorivaApp& app, const ConversionOptions&, const void* in, int32_t n, char* out, char*, int32_t cap) {
  app.collation.ToTvrCode(Units(in), n, out, cap);
}

// ---- output stages ----

void MalTransOut(const CTvr_KorivaApp& app, const ConversionOptions&, ConversionWorkspace& ws, void* out, int32_t capacity) {
  app.malTrans.FromTvrCode(ws.a, kWhole, static_cast<char*>(out), capacity);
}
void TvrCodeOut(const CTvr_KorivaApp&, const ConversionOptions&, ConversionWorkspace& ws, void* out, int32_t capacity) {
  // A plain byte copy: the cut may fall inside an escape.
  char* o = static_cast<char*>(out);
  const std::size_t length = std::strlen(ws.a);
  const std::size_t room = capacity > 1 ? static_cast<std::size_t>(capacity - 1) : 0;
  const std::size_t n = length < room ? length : room;
  std::memcpy(o, ws.a, n);
  o[n] = 0;
}
void AnsiOut(const CTvr_KorivaApp& app, const ConversionOptions&, ConversionWorkspace& ws, void* out, int32_t capacity) {
  app.ansi.FromTvrCode(ws.a, kWhole, static_cast<char*>(out), capacity);
}
void UnicodeOut(const CTvr_KorivaApp& app, const ConversionOptions& options, ConversionWorkspace& ws, void* out, int32_t capacity) {
  app.unicode.FromTvrCode(ws.a, kWhole, static_cast<char16_t*>(out), capacity, options.chillu);
}
void Utf8Out(const CTvr_KorivaApp& app, const ConversionOptions& options, ConversionWorkspace& ws, void* out, int32_t capacity) {
  if (options.chillu == ChilluForm::Sequence) {
    app.unicode.FromTvrCodeToUtf8(ws.a, static_cast<char*>(out), capacity, ws.capacity16());
    return;
  }
  app.unicode.FromTvrCode(ws.a, kWhole, ws.b16(), ws.capacity16(), options.chillu);
  platform::Utf16ToUtf8(ws.b16(), TextLength(ws.b16()), static_cast<char*>(out), capacity);
}
void CollCodeOut(const CTvr_KorivaApp& app, const ConversionOptions&, ConversionWorkspace& ws, void* out, int32_t capacity) {
  app.collation.FromTvrCode(ws.a, kWhole, static_cast<char16_t*>(out), capacity);
}
void Iso15919AnsiOut(const CTvr_KorivaApp& app, const ConversionOptions&, ConversionWorkspace& ws, void* out, int32_t capacity) {
  app.iso15919Ansi.FromTvrCode(ws.a, kWhole, static_cast<char*>(out), capacity);
}
void Iso15919Out(const CTvr_KorivaApp& app, const ConversionOptions&, ConversionWorkspace& ws, void* out, int32_t capacity) {
  app.iso15919.FromTvrCode(ws.a, kWhole, static_cast<char16_t*>(out), capacity);
}
void Iso15919Utf8Out(const CTvr_KorivaApp& app, const ConversionOptions&, ConversionWorkspace& ws, void* out, int32_t capacity) {
  app.iso15919.FromTvrCodeToUtf8(ws.a, static_cast<char*>(out), capacity, ws.capacity16());
}
void BrailleOut(const CTvr_KorivaApp& app, const ConversionOptions& options, ConversionWorkspace& ws, void* out, int32_t capacity) {
  app.braille.FromTvrCode(options, ws.a, static_cast<char*>(out), capacity);
}

}  // namespace whole

namespace {

// Runs `step` over the TvrCode in ws.a; the result is in ws.a again.
template <class Step>
void Refilter(ConversionWorkspace& ws, Step step) {
  RunSteps(ws.a, kWhole, ws.b, ws.capacity, step);
  std::swap(ws.a, ws.b);
}

void MakeEmpty(void* output, Format f) {
  if (IsUtf16Format(f))
    static_cast<char16_t*>(output)[0] = 0;
  else
    static_cast<char*>(output)[0] = 0;
}

// The round trip between the Unicode formats (RoundTripsThroughTvrCode).
// Returns the length written, or -1 where the general route is to run.
int32_t RoundTrip(const CTvr_KorivaApp& app, const ConversionOptions& options, const void* input, Format in,
                  int32_t n, ConversionWorkspace& ws, void* output, Format out, int32_t capacity) {
  if (!RoundTripsThroughTvrCode(in, out, options)) return -1;
  const char16_t* units = Units(input);
  if (!IsUtf16Format(in)) {  // UTF-8
    n = DecodeUtf8(Bytes(input), n, ws.b, ws.capacity);
    units = Units(ws.b);
  }
  if (IsUtf16Format(out)) return app.unicode.RoundTripToUtf16(units, n, static_cast<char16_t*>(output), capacity, ws.a);
  return app.unicode.RoundTripToUtf8(units, n, static_cast<char*>(output), capacity, ws.a);
}

}  // namespace

bool RoundTripsThroughTvrCode(Format in, Format out, const ConversionOptions& options) {
  if (in == Format::Unknown || out == Format::Unknown) return false;
  const FormatDescriptor& from = kFormatDescriptors[static_cast<int>(in)];
  const FormatDescriptor& to = kFormatDescriptors[static_cast<int>(out)];
  const bool reads = from.readWhole == whole::UnicodeIn || from.readWhole == whole::Utf8In;
  const bool writes = to.writeWhole == whole::UnicodeOut || to.writeWhole == whole::Utf8Out;
  return reads && writes && options.chillu == ChilluForm::Sequence;
}

bool ReadTvrCode(Format in, const void* input, int32_t n, char* out, char* scratch, int32_t capacity) {
  const FormatDescriptor& d = kFormatDescriptors[static_cast<int>(in)];
  if (d.readWhole == nullptr || !d.comparable) return false;
  d.readWhole(TheApp(), ConversionOptions(), input, n, out, scratch, capacity);
  return true;
}

int32_t ConvertText(const void* input, Format in, void* output, Format out, int32_t capacity, bool* outOfMemory,
                    const ConversionOptions* options) {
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

  const WholeReader read = kFormatDescriptors[static_cast<int>(in)].readWhole;
  if (read == nullptr) return 0;
  const ConversionOptions& given = options != nullptr ? *options : app.options;
  const int32_t copied = RoundTrip(app, given, input, in, n, ws, output, out, capacity);
  if (copied >= 0) return copied;
  MakeEmpty(output, out);
  read(app, given, input, n, ws.a, ws.b, ws.capacity);
  const WholeWriter write = kFormatDescriptors[static_cast<int>(out)].writeWhole;
  if (write == nullptr) return 0;
  if (given.digits == DigitMeaning::Western) {
    if (SpellsDigitsInAscii(in)) Refilter(ws, WesternDigitsRead);
    if (SpellsDigitsInAscii(out)) Refilter(ws, WesternDigitsWrite);
  }
  write(app, given, ws, output, capacity);
  return MeasureText(output, out);
}

}  // namespace tvr

