// The exported C functions.  Each validates its arguments, then runs its
// core under the workspace lock.  A host's bad arguments (null pointers, a
// negative capacity) give the failure result and touch nothing.
#include "tvr_koriva.h"

#include "platform/console.h"
#include "service/compare.h"
#include "service/date_words.h"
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

TVR_API int32_t TVR_CALL TvrCompare(const void* text1, const char* format1, const void* text2,
                                    const char* format2) {
  if (format1 == nullptr || format2 == nullptr) return -1;
  const Format f1 = FindFormat(format1);
  // The same name twice is looked up once.
  const Format f2 = f1 == Format::Unknown ? Format::Unknown : format2 == format1 ? f1 : FindFormat(format2);
  if (f1 == Format::Unknown || f2 == Format::Unknown) {
    platform::WriteStandardOutput("Invalid data format.\r\n");
    return -1;
  }
  if (text1 == nullptr || text2 == nullptr || !LibraryReady()) return -1;
  return CompareText(text1, f1, text2, f2);
}

TVR_API int32_t TVR_CALL TvrDateConvert(const char* input, int32_t fromEnglish, char* output, int32_t capacity) {
  if (input == nullptr || capacity < 0 || (output == nullptr && capacity > 0) || !LibraryReady()) return 0;
  return ConvertDateWords(input, fromEnglish, output, capacity);
}

TVR_API int32_t TVR_CALL TvrSetProperty(const char* key, const char* value) {
  if (key == nullptr || value == nullptr || !LibraryReady()) return 0;
  SetPropertyValue(key, value);
  return 1;
}

}  // extern "C"
