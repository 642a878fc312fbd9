// The exported C functions.  Each validates its arguments, then runs its
// core under the workspace lock.  A host's bad arguments (null pointers, a
// negative capacity) give the failure result and touch nothing.
#include "tvr_koriva.h"

#include "platform/console.h"
#include "service/formats.h"
#include "service/library.h"
#include "service/pipeline.h"

using namespace tvr;

extern "C" {

TVR_API int32_t TVR_CALL TvrConvert(const void* input, const char* inputFormat, void* output,
                                    const char* outputFormat, int32_t capacity) {
  if (inputFormat == nullptr || outputFormat == nullptr) return 0;
  const Format in = FindFormat(inputFormat);
  if (in == Format::Unknown) {
    platform::WriteStandardOutput("Invalid input format.\r\n");
    return 0;
  }
  const Format out = FindFormat(outputFormat);
  if (out == Format::Unknown) {
    platform::WriteStandardOutput("Invalid output format.\r\n");
    return 0;
  }
  if (input == nullptr || capacity < 0 || (output == nullptr && capacity > 0) || !LibraryReady()) return 0;
  return ConvertText(input, in, output, out, capacity);
}

}  // extern "C"
