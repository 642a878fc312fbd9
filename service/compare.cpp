// Collation compare.  Each operand is read into TvrCode by the same stages
// the conversion pipeline runs (normaliser included, so that codes without
// a collation unit are folded instead of vanishing), then made into its
// collation form.  The two forms are compared byte by byte in memory order,
// each UTF-16 unit low byte first.  TvrCompare works in the shared
// workspace under its lock (C for TvrCode, A and B for the forms); the
// reentrant comparison and the sort keys in buffers of the calling thread.
#include "service/compare.h"

#include <cstring>
#include <new>
#include <vector>

#include "core/step_loop.h"
#include "platform/mutex.h"
#include "service/app.h"
#include "service/options.h"
#include "service/pipeline.h"

namespace tvr {
namespace {

// The byte order of UTF-16 units stored low byte first, as the comparison
// defines it on every platform.
int CompareUnits(char16_t a, char16_t b) {
  const unsigned al = a & 0xFFu, bl = b & 0xFFu;
  if (al != bl) return al < bl ? -1 : 1;
  const unsigned ah = a >> 8, bh = b >> 8;
  if (ah != bh) return ah < bh ? -1 : 1;
  return 0;
}

// Makes the collation form of `text` (`n` units of format `f`) in `form`:
// read into TvrCode in `tvr` (through `scratch` where the reader needs it),
// then written as collation units.  All three buffers hold `capacity`
// bytes, RequiredBufferSize(n) at least.  False when the format cannot be
// compared.
bool MakeCollationForm(const void* text, Format f, int32_t n, char* tvr, char* scratch, char16_t* form,
                       int32_t capacity) {
  const int32_t cap16 = capacity / 2;
  if (f == Format::CollCode) {
    // Copied unchanged, terminator included.
    const char16_t* src = static_cast<const char16_t*>(text);
    int32_t i = 0;
    for (; i < n && i < cap16 - 1; ++i) form[i] = src[i];
    form[i] = 0;
    return true;
  }
  if (!ReadTvrCode(f, text, n, tvr, scratch, capacity)) return false;
  TheApp().collation.FromTvrCode(tvr, -1, form, cap16);
  return true;
}

// Per-thread buffers of the reentrant comparison: they grow to the longest
// text the thread has compared and are reused.
struct ThreadBuffers {
  std::vector<char> tvr, scratch, a, b;
  bool Reserve(std::size_t bytes) {
    try {
      for (std::vector<char>* v : {&tvr, &scratch, &a, &b})
        if (v->size() < bytes) v->resize(bytes);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
};

ThreadBuffers& Buffers() {
  static thread_local ThreadBuffers buffers;
  return buffers;
}

char16_t* Units16(std::vector<char>& v) { return reinterpret_cast<char16_t*>(v.data()); }

}  // namespace

int CompareCollationForms(const char16_t* a, const char16_t* b) {
  // Over the longer form's length: at the shorter one's terminator the
  // longer has a nonzero unit, so a prefix sorts first.
  for (int32_t i = 0;; ++i) {
    if (const int c = CompareUnits(a[i], b[i])) return c;
    if (a[i] == 0) return 0;
  }
}

int32_t CompareText(const void* text1, Format format1, const void* text2, Format format2) {
  const int32_t n1 = MeasureText(text1, format1);
  const int32_t n2 = MeasureText(text2, format2);
  ConversionWorkspace& ws = TheWorkspace();
  platform::MutexLock lock(ws.mutex);
  const int64_t size = RequiredBufferSize(n1 > n2 ? n1 : n2);
  if (size > kMaxBufferSize || !ws.Reserve(static_cast<int32_t>(size))) return 0;
  if (!MakeCollationForm(text1, format1, n1, ws.c, ws.a, ws.a16(), ws.capacity)) return -1;
  if (!MakeCollationForm(text2, format2, n2, ws.c, ws.b, ws.b16(), ws.capacity)) return -1;
  return CompareCollationForms(ws.a16(), ws.b16());
}

int CompareTextReentrant(const void* text1, Format format1, const void* text2, Format format2) {
  if (!CanCompare(format1) || !CanCompare(format2)) return -2;
  const int32_t n1 = MeasureText(text1, format1);
  const int32_t n2 = MeasureText(text2, format2);
  const int64_t size = RequiredBufferSize(n1 > n2 ? n1 : n2);
  ThreadBuffers& t = Buffers();
  if (size > kMaxBufferSize || !t.Reserve(static_cast<std::size_t>(size))) return -2;
  const int32_t capacity = static_cast<int32_t>(size);
  MakeCollationForm(text1, format1, n1, t.tvr.data(), t.scratch.data(), Units16(t.a), capacity);
  MakeCollationForm(text2, format2, n2, t.tvr.data(), t.scratch.data(), Units16(t.b), capacity);
  return CompareCollationForms(Units16(t.a), Units16(t.b));
}

std::size_t MakeSortKey(const void* text, Format format, unsigned char* key, std::size_t keyBytes) {
  if (!CanCompare(format)) return 0;
  const int32_t n = MeasureText(text, format);
  const int64_t size = RequiredBufferSize(n);
  ThreadBuffers& t = Buffers();
  if (size > kMaxBufferSize || !t.Reserve(static_cast<std::size_t>(size))) return 0;
  MakeCollationForm(text, format, n, t.tvr.data(), t.scratch.data(), Units16(t.a), static_cast<int32_t>(size));
  // Each unit low byte first, the order CompareUnits compares in, so that
  // memcmp of two keys orders as CompareCollationForms does.
  const char16_t* form = Units16(t.a);
  const std::size_t units = static_cast<std::size_t>(TextLength(form));
  if (key != nullptr && 2 * units <= keyBytes) {
    for (std::size_t i = 0; i < units; ++i) {
      key[2 * i] = static_cast<unsigned char>(form[i] & 0xFF);
      key[2 * i + 1] = static_cast<unsigned char>(form[i] >> 8);
    }
  }
  return 2 * units;
}

void SetPropertyValue(const char* key, const char* value) {
  platform::MutexLock lock(TheWorkspace().mutex);
  CTvr_KorivaApp& app = TheApp();
  app.properties.Set(key, value);
  app.options = OptionsFromStore(app.properties);
}

}  // namespace tvr
