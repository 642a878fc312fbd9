// Until the streaming interface's catalogue functions are in the library:
// koriva_formats, koriva_options and koriva_version for the page, from the
// format descriptor table.  Removed when the library defines them.
#include "koriva.h"

#include <cstring>

#include "service/formats.h"

namespace {

koriva_format_info g_formats[tvr::kFormatCount];

const koriva_option_info kOptions[] = {
    {"TVR_KEY_NEMETH", "FALSE TRUE", "Braille digits and signs in Nemeth code"},
    {"TVR_KEY_SUBSCRIPT", "FALSE TRUE", "the subscript indicator before every Braille word"},
    {"TVR_KEY_SUPERSCRIPT", "FALSE TRUE", "the superscript indicator before every Braille word"},
    {"TVR_KEY_LANGUAGE", "MALAYALAM MARATHI BENGALI ASSAMESE", "the language of the INSCRIPT keys"},
};

}  // namespace

extern "C" {

KORIVA_API const koriva_format_info* KORIVA_CALL koriva_formats(size_t* count) {
  for (int i = 0; i < tvr::kFormatCount; ++i) {
    const tvr::FormatDescriptor& d = tvr::kFormatDescriptors[i];
    const bool keys = std::strcmp(d.name, "TVRKBD") == 0 || std::strcmp(d.name, "INSCRIPT") == 0;
    const bool braille = std::strcmp(d.name, "BRAILLE") == 0;
    g_formats[i] = {d.name, d.aliases, d.unitBytes, !braille, !keys, !keys && !braille && std::strcmp(d.name, "ISO15919_UTF_8") != 0,
                    d.textForm, d.description};
  }
  if (count != nullptr) *count = tvr::kFormatCount;
  return g_formats;
}

KORIVA_API const koriva_option_info* KORIVA_CALL koriva_options(size_t* count) {
  if (count != nullptr) *count = sizeof kOptions / sizeof kOptions[0];
  return kOptions;
}

KORIVA_API const char* KORIVA_CALL koriva_version(void) { return "1.0.0"; }

}  // extern "C"
