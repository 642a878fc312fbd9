// Texts between BSTRs and the library's cores.  A BSTR is UTF-16; the
// UTF-16 formats take it as it is, the byte formats, format names, property
// keys and values and date texts take it converted with the ANSI code page
// of the calling thread, and results come back the same way.
#ifndef TVR_AUTOMATION_BSTR_TEXT_H
#define TVR_AUTOMATION_BSTR_TEXT_H

#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <string>

namespace tvr {
namespace automation {

// The UTF-16 text of a BSTR up to its first zero unit (a null BSTR is the
// empty text).
const wchar_t* Utf16Text(BSTR s);

// The 8-bit text of a BSTR up to its first zero unit, in the thread's ANSI
// code page; characters the code page lacks become its default character.
// Throws std::bad_alloc.
std::string ToAnsi(BSTR s);

// ToAnsi with ASCII letters upper-cased: format names.
std::string ToUpperAnsi(BSTR s);

// UTF-16 of `length` bytes of 8-bit text in the thread's ANSI code page.
// Throws std::bad_alloc.
std::wstring AnsiToWide(const char* s, size_t length);

// A new BSTR of `length` bytes of 8-bit text in the thread's ANSI code
// page, or of zero-terminated UTF-16 text; null when memory runs out.
BSTR AnsiToBstr(const char* s, size_t length);
BSTR Utf16ToBstr(const wchar_t* s);

}  // namespace automation
}  // namespace tvr

#endif  // TVR_AUTOMATION_BSTR_TEXT_H
