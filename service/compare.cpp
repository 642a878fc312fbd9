// Collation compare.  Each operand is read into TvrCode in buffer C by the
// same stages the conversion pipeline runs (normaliser included, so that
// codes without a collation unit are folded instead of vanishing), then made
// into its collation form: the first in buffer A, the second in B.  The two
// forms are compared byte by byte in memory order, each UTF-16 unit low byte
// first.
#include "service/compare.h"

#include <cstring>

#include "core/step_loop.h"
#include "platform/mutex.h"
#include "service/app.h"
#include "service/options.h"
#include "service/pipeline.h"

namespace tvr {
namespace {

// Makes the collation form of `text` in `dst` (a work buffer of
// ws.capacity bytes).  False when the format cannot be compared.
bool MakeCollationForm(CTvr_KorivaApp& app, ConversionWorkspace& ws, const void* text, Format f, int32_t n,
                       char* dst) {
  char16_t* dst16 = reinterpret_cast<char16_t*>(dst);
  const int32_t cap16 = ws.capacity / 2;
  if (f == Format::CollCode) {
    // Copied unchanged, terminator included.
    const char16_t* src = static_cast<const char16_t*>(text);
    int32_t i = 0;
    for (; i < n && i < cap16 - 1; ++i) dst16[i] = src[i];
    dst16[i] = 0;
    return true;
  }
  if (!ReadTvrCode(f, text, n, ws.c, dst, ws.capacity)) return false;
  app.collation.FromTvrCode(ws.c, -1, dst16, cap16);
  return true;
}

// The byte order of UTF-16 units stored low byte first, as the comparison
// defines it on every platform.
int CompareUnits(char16_t a, char16_t b) {
  const unsigned al = a & 0xFFu, bl = b & 0xFFu;
  if (al != bl) return al < bl ? -1 : 1;
  const unsigned ah = a >> 8, bh = b >> 8;
  if (ah != bh) return ah < bh ? -1 : 1;
  return 0;
}

}  // namespace

int32_t CompareText(const void* text1, Format format1, const void* text2, Format format2) {
  const int32_t n1 = MeasureText(text1, format1);
  const int32_t n2 = MeasureText(text2, format2);
  ConversionWorkspace& ws = TheWorkspace();
  CTvr_KorivaApp& app = TheApp();
  platform::MutexLock lock(ws.mutex);
  const int64_t size = RequiredBufferSize(n1 > n2 ? n1 : n2);
  if (size > kMaxBufferSize || !ws.Reserve(static_cast<int32_t>(size))) return 0;
  if (!MakeCollationForm(app, ws, text1, format1, n1, ws.a)) return -1;
  if (!MakeCollationForm(app, ws, text2, format2, n2, ws.b)) return -1;
  // Over the longer form's length: at the shorter one's terminator the
  // longer has a nonzero unit, so a prefix sorts first.
  const char16_t* a = ws.a16();
  const char16_t* b = ws.b16();
  for (int32_t i = 0;; ++i) {
    if (const int c = CompareUnits(a[i], b[i])) return c;
    if (a[i] == 0) return 0;
  }
}

void SetPropertyValue(const char* key, const char* value) {
  platform::MutexLock lock(TheWorkspace().mutex);
  CTvr_KorivaApp& app = TheApp();
  app.properties.Set(key, value);
  app.options = OptionsFromStore(app.properties);
}

}  // namespace tvr
