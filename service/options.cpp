// The option table and the two ways of reading options: strictly, one key
// at a time (koriva_set), and leniently from the property store
// (TvrSetProperty).
#include "service/options.h"

#include <cstring>
#include <iterator>

#include "platform/ascii.h"
#include "service/property_store.h"

namespace tvr {
namespace {

// The options in the order of kOptionDescriptors.
enum OptionIndex { kNemeth, kSubscript, kSuperscript, kLanguage, kChillu, kDigits };

// A value's position in its key's list becomes the option's value.
void Apply(ConversionOptions& o, int option, int value) {
  switch (option) {
    case kNemeth: o.nemeth = value == 1; break;
    case kSubscript: o.subscript = value == 1; break;
    case kSuperscript: o.superscript = value == 1; break;
    case kLanguage: o.language = static_cast<InscriptLanguage>(value); break;
    case kChillu: o.chillu = static_cast<ChilluForm>(value); break;
    case kDigits: o.digits = static_cast<DigitMeaning>(value); break;
  }
}


}  // namespace

// In the order of OptionIndex.  Values: the default first; do not change
// the order of a key's values, their positions are what Apply receives.
const OptionDescriptor kOptionDescriptors[] = {
    {kKeyNemeth, "FALSE TRUE", "Braille digits and mathematical signs in Nemeth code"},
    {kKeySubscript, "FALSE TRUE", "the Braille subscript indicator before every word"},
    {kKeySuperscript, "FALSE TRUE", "the Braille superscript indicator before every word"},
    {kKeyLanguage, "MALAYALAM MARATHI BENGALI ASSAMESE", "the language that INSCRIPT keystrokes type"},
    {kKeyChillu, "SEQUENCE ATOMIC", "UNICODE and UTF-8 chillus: consonant + virama + joiner, or atomic letters"},
    {kKeyDigits, "MALAYALAM WESTERN", "what ASCII digits are in ANSI, MALTRANS, ISO 15919 and the keyboards"},
};
const std::size_t kOptionCount = std::size(kOptionDescriptors);

bool SetOption(ConversionOptions& options, const char* key, const char* value) {
  if (key == nullptr || value == nullptr) return false;
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    if (std::strcmp(key, kOptionDescriptors[i].key) != 0) continue;
    const int v = platform::AsciiWordIndex(kOptionDescriptors[i].values, value);
    if (v < 0) return false;
    Apply(options, static_cast<int>(i), v);
    return true;
  }
  return false;
}

ConversionOptions OptionsFromStore(const PropertyStore& store) {
  ConversionOptions options;
  if (store.Empty()) return options;
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    const std::string value = store.GetPropertyValue(kOptionDescriptors[i].key);
    const int v = platform::AsciiWordIndex(kOptionDescriptors[i].values, value.c_str());
    if (v > 0) Apply(options, static_cast<int>(i), v);
  }
  return options;
}

}  // namespace tvr
