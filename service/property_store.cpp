/*
 * Tests one stored property value in place, ignoring ASCII case.
 */
#include "service/property_store.h"

#include "platform/ascii.h"

namespace tvr {

bool PropertyStore::ValueIs(const char* key, const char* expected) const {
  auto it = values_.find(key);
  // Borrows the map's own buffer, which a later Set of this key may invalidate.
  const char* value = it == values_.end() ? "" : it->second.c_str();
  return platform::AsciiEqualsIgnoreCase(value, expected);
}

}  // namespace tvr
