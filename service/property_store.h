// The property store: named 8-bit string values that steer converters
// (Braille notation options, the INSCRIPT keyboard's language).
//
// Keys compare exactly, byte for byte; readers compare values without
// regard to (ASCII) case.  Setting a present key replaces its value; nothing
// is ever removed.  The store has no lock of its own: every access happens
// under the workspace mutex.
#ifndef TVR_SERVICE_PROPERTY_STORE_H
#define TVR_SERVICE_PROPERTY_STORE_H

#include <functional>
#include <map>
#include <string>

namespace tvr {

// The keys the library reads.
constexpr const char kKeyNemeth[] = "TVR_KEY_NEMETH";
constexpr const char kKeySubscript[] = "TVR_KEY_SUBSCRIPT";
constexpr const char kKeySuperscript[] = "TVR_KEY_SUPERSCRIPT";
constexpr const char kKeyLanguage[] = "TVR_KEY_LANGUAGE";
constexpr const char kKeyChillu[] = "TVR_KEY_CHILLU";
constexpr const char kKeyDigits[] = "TVR_KEY_DIGITS";

class PropertyStore {
 public:
  // Stores `value` under `key`, replacing an earlier value.
  void Set(const char* key, const char* value) { values_[key] = value; }

  bool Empty() const { return values_.empty(); }

  // A copy of the key's value; the empty string when the key is absent.
  std::string GetPropertyValue(const char* key) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
  }

  // Whether the key's value equals `expected` without regard to ASCII case
  // (an absent key is the empty string).  Allocates nothing.
  bool ValueIs(const char* key, const char* expected) const;

 private:
  // Ordered map with transparent comparison: lookups by const char* build
  // no temporary string.
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace tvr

#endif  // TVR_SERVICE_PROPERTY_STORE_H
