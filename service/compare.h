// CompareText: orders two texts, each in any comparable format, by their
// collation codes.  SetPropertyValue: the property store's set operation.
#ifndef TVR_SERVICE_COMPARE_H
#define TVR_SERVICE_COMPARE_H

#include <cstddef>
#include <cstdint>

#include "service/formats.h"

namespace tvr {

// -1, 0 or 1 as text1 sorts before, with or after text2; -1 when a format
// cannot be compared; 0 when the workspace cannot grow.
int32_t CompareText(const void* text1, Format format1, const void* text2, Format format2);

// Stores `value` under `key` under the workspace lock.
// The order of two collation forms (zero-terminated): -1, 0, 1.
int CompareCollationForms(const char16_t* a, const char16_t* b);

// CompareText's order without the shared workspace and its lock: -2 when a
// format cannot be compared or a text is too long to compare in memory.
int CompareTextReentrant(const void* text1, Format format1, const void* text2, Format format2);

// Writes the sort key of `text` (its collation form, each unit low byte
// first) into `key` when it fits in `keyBytes`; returns its length, 0 for
// a format that cannot be compared.
std::size_t MakeSortKey(const void* text, Format format, unsigned char* key, std::size_t keyBytes);

void SetPropertyValue(const char* key, const char* value);

}  // namespace tvr

#endif  // TVR_SERVICE_COMPARE_H
