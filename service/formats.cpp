// The format descriptor table: each format's name, aliases, unit, routes
// and description, in the order of Format.  Every list of formats (the
// names TvrConvert takes, the routes, the comparison's readers, the tool's
// list through koriva_formats, the tests' pairs) derives from it.
#include "service/formats.h"

#include <iterator>

#include "core/step_loop.h"
#include "platform/ascii.h"

namespace tvr {

// Do not change the order: it is the order of Format.  Columns: name,
// aliases, unit bytes, comparable, ASCII digits (the digits option applies),
// routes, text form, description.  Routes: whole::X
// in pipeline.cpp, stream::X in stream_routes.cpp.
const FormatDescriptor kFormatDescriptors[] = {
    {"MALTRANS", "maltrans mal-trans", 1, true, true,
     whole::MalTransIn, whole::MalTransOut, stream::MalTransIn, stream::MalTransOut,
     "ASCII text", "ASCII transliteration (malayALaM)"},
    {"TVRKBD", "tvrkbd kbd phonetic", 1, false, true,
     whole::TvrKbdIn, nullptr, stream::TvrKbdIn, nullptr,
     "ASCII keystrokes", "keystrokes of the phonetic keyboard (input only)"},
    {"INSCRIPT", "inscript", 1, false, true,
     whole::InscriptIn, nullptr, stream::InscriptIn, nullptr,
     "ASCII keystrokes", "keystrokes of the INSCRIPT layout (input only)"},
    {"TVRCODE", "tvrcode tvr", 1, true, false,
     whole::TvrCodeIn, whole::TvrCodeOut, stream::TvrCodeIn, stream::TvrCodeOut,
     "bytes", "the internal 8-bit code"},
    {"ANSI", "ansi font legacy", 1, true, true,
     whole::AnsiIn, whole::AnsiOut, stream::AnsiIn, stream::AnsiOut,
     "bytes", "legacy 8-bit font encoding, glyphs in drawing order"},
    {"UNICODE", "unicode utf16 utf-16", 2, true, false,
     whole::UnicodeIn, whole::UnicodeOut, stream::UnicodeIn, stream::UnicodeOut,
     "UTF-8 text", "Malayalam in Unicode (UTF-16 in the library)"},
    {"UTF-8", "utf8 utf-8", 1, true, false,
     whole::Utf8In, whole::Utf8Out, stream::Utf8In, stream::Utf8Out,
     "UTF-8 text", "Malayalam in Unicode, UTF-8"},
    {"COLLCODE", "collcode collation", 2, true, false,
     whole::CollCodeIn, whole::CollCodeOut, stream::CollCodeIn, stream::CollCodeOut,
     "UTF-8 text", "collation code: private-use units in Malayalam order"},
    {"ISO15919_ANSI", "iso15919-ansi iso-ansi", 1, true, true,
     whole::Iso15919AnsiIn, whole::Iso15919AnsiOut, stream::Iso15919AnsiIn, stream::Iso15919AnsiOut,
     "bytes", "ISO 15919 in an 8-bit font encoding"},
    {"ISO15919", "iso15919 iso-15919 iso iso15919-utf16", 2, true, true,
     whole::Iso15919In, whole::Iso15919Out, stream::Iso15919In, stream::Iso15919Out,
     "UTF-8 text", "ISO 15919 romanization (UTF-16 in the library)"},
    {"ISO15919_UTF_8", "iso15919-utf8 iso15919_utf8 iso15919-utf-8", 1, false, true,
     whole::Iso15919Utf8In, whole::Iso15919Utf8Out, stream::Iso15919Utf8In, stream::Iso15919Utf8Out,
     "UTF-8 text", "ISO 15919 romanization, UTF-8"},
    {"BRAILLE", "braille brl bharati", 1, false, false,
     nullptr, whole::BrailleOut, nullptr, stream::BrailleOut,
     "Braille ASCII", "six-dot Bharati Braille in Braille ASCII (output only)"},
};
static_assert(std::size(kFormatDescriptors) == kFormatCount, "one descriptor per Format");

const char* FormatName(Format f) { return kFormatDescriptors[static_cast<int>(f)].name; }

Format FindFormat(const char* name) {
  if (name == nullptr) return Format::Unknown;
  // The first format whose name begins with each character, and after
  // each format the next with its first character (the names are upper
  // case): only those are compared.
  static const struct ByFirst {
    int8_t first[128];
    int8_t next[kFormatCount];
    ByFirst() {
      for (int8_t& f : first) f = -1;
      for (int i = kFormatCount - 1; i >= 0; --i) {
        int8_t& head = first[static_cast<unsigned char>(kFormatDescriptors[i].name[0]) & 0x7F];
        next[i] = head;
        head = static_cast<int8_t>(i);
      }
    }
  } byFirst;
  const unsigned char first = static_cast<unsigned char>(platform::AsciiUpper(name[0]));
  if (first == 0 || first >= 0x80) return Format::Unknown;
  for (int i = byFirst.first[first]; i >= 0; i = byFirst.next[i]) {
    // The rest of the name, which has no lower case letters: a character
    // as it is first (names mostly come in upper case).
    const char* a = name + 1;
    const char* b = kFormatDescriptors[i].name + 1;
    while (*b != 0 && (*a == *b || platform::AsciiUpper(*a) == *b)) ++a, ++b;
    if (*b == 0 && *a == 0) return static_cast<Format>(i);
  }
  return Format::Unknown;
}

Format FindFormatOrAlias(const char* name) {
  const Format f = FindFormat(name);
  if (f != Format::Unknown || name == nullptr) return f;
  for (int i = 0; i < kFormatCount; ++i)
    if (platform::AsciiWordIndex(kFormatDescriptors[i].aliases, name) >= 0) return static_cast<Format>(i);
  return Format::Unknown;
}

int32_t MeasureText(const void* text, Format f) {
  return IsUtf16Format(f) ? TextLength(static_cast<const char16_t*>(text)) : TextLength(static_cast<const char*>(text));
}

}  // namespace tvr
