// The options a conversion takes, by key: the one table of keys, values and
// defaults behind TvrSetProperty, koriva_set and koriva_options.
#ifndef TVR_SERVICE_OPTIONS_H
#define TVR_SERVICE_OPTIONS_H

#include <cstddef>

#include "core/options.h"
#include "koriva.h"

namespace tvr {

class PropertyStore;

// One option: its key, the values it takes (space separated, default
// first) and a line of description; koriva_options hands out the table.
using OptionDescriptor = koriva_option_info;
extern const OptionDescriptor kOptionDescriptors[];
extern const std::size_t kOptionCount;

// Sets the option `key` to `value` (a value of its list, compared without
// regard to ASCII case).  False, leaving `options` unchanged, for an unknown
// key or value.
bool SetOption(ConversionOptions& options, const char* key, const char* value);

// The options as the property store gives them: keys exact, values without
// regard to case; a Braille option is on for "TRUE" only, a choice takes
// any of its values and keeps the default for anything else.
ConversionOptions OptionsFromStore(const PropertyStore& store);

}  // namespace tvr

#endif  // TVR_SERVICE_OPTIONS_H
