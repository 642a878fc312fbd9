// CompareText: orders two texts, each in any comparable format, by their
// collation codes.  SetPropertyValue: the property store's set operation.
#ifndef TVR_SERVICE_COMPARE_H
#define TVR_SERVICE_COMPARE_H

#include <cstdint>

#include "service/formats.h"

namespace tvr {

// -1, 0 or 1 as text1 sorts before, with or after text2; -1 when a format
// cannot be compared; 0 when the workspace cannot grow.
int32_t CompareText(const void* text1, Format format1, const void* text2, Format format2);

// Stores `value` under `key` under the workspace lock.
void SetPropertyValue(const char* key, const char* value);

}  // namespace tvr

#endif  // TVR_SERVICE_COMPARE_H
