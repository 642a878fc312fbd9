#include "service/formats.h"

#include "core/step_loop.h"
#include "platform/ascii.h"

namespace tvr {

const char* const kFormatNames[kFormatCount] = {
    "MALTRANS", "TVRKBD", "INSCRIPT", "TVRCODE", "ANSI", "UNICODE",
    "UTF-8", "COLLCODE", "ISO15919_ANSI", "ISO15919", "ISO15919_UTF_8", "BRAILLE",
};

Format FindFormat(const char* name) {
  if (name == nullptr) return Format::Unknown;
  for (int i = 0; i < kFormatCount; ++i)
    if (platform::AsciiEqualsIgnoreCase(name, kFormatNames[i])) return static_cast<Format>(i);
  return Format::Unknown;
}

int32_t MeasureText(const void* text, Format f) {
  return IsUtf16Format(f) ? TextLength(static_cast<const char16_t*>(text)) : TextLength(static_cast<const char*>(text));
}

}  // namespace tvr
