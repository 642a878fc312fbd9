// Texts between BSTRs and the cores (automation/bstr_text.h).
#include "automation/bstr_text.h"

#include <climits>
#include <cwchar>
#include <new>

#include "platform/ascii.h"

namespace tvr {
namespace automation {

// Converts between BSTRs and 8-bit text in the calling thread's ANSI code page, asking the API for
// the size first and filling the result with a second call. The conversions to standard strings
// report failure by throwing std::bad_alloc, those to BSTRs by returning null, so callers have to
// handle both ways.
const wchar_t* Utf16Text(BSTR s) { return s != nullptr ? s : L""; }

std::string ToAnsi(BSTR s) {
  const wchar_t* text = Utf16Text(s);
  const size_t units = std::wcslen(text);
  std::string out;
  // The API fails on a count of zero, so without this return an empty text would end as bad_alloc
  // below.
  if (units == 0) return out;
  // The API counts in int: a longer text could turn negative in the cast, and -1 would mean
  // zero-terminated input.
  if (units > static_cast<size_t>(INT_MAX)) throw std::bad_alloc();
  const int n = static_cast<int>(units);
  const int bytes = WideCharToMultiByte(CP_THREAD_ACP, 0, text, n, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) throw std::bad_alloc();
  out.resize(static_cast<size_t>(bytes));
  if (WideCharToMultiByte(CP_THREAD_ACP, 0, text, n, &out[0], bytes, nullptr, nullptr) != bytes)
    throw std::bad_alloc();
  // A text that the code page spells with a zero byte ends there, as the
  // cores read it.
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

std::string ToUpperAnsi(BSTR s) {
  std::string out = ToAnsi(s);
  for (char& c : out) c = platform::AsciiUpper(c);
  return out;
}

std::wstring AnsiToWide(const char* s, size_t length) {
  std::wstring out;
  if (length == 0) return out;
  if (length > static_cast<size_t>(INT_MAX)) throw std::bad_alloc();
  const int n = static_cast<int>(length);
  const int units = MultiByteToWideChar(CP_THREAD_ACP, 0, s, n, nullptr, 0);
  if (units <= 0) throw std::bad_alloc();
  out.resize(static_cast<size_t>(units));
  if (MultiByteToWideChar(CP_THREAD_ACP, 0, s, n, &out[0], units) != units) throw std::bad_alloc();
  return out;
}

BSTR AnsiToBstr(const char* s, size_t length) {
  // Empty text still gets a real BSTR, because null means failure to the callers.
  if (length == 0) return SysAllocString(L"");
  if (length > static_cast<size_t>(INT_MAX)) return nullptr;
  const int n = static_cast<int>(length);
  const int units = MultiByteToWideChar(CP_THREAD_ACP, 0, s, n, nullptr, 0);
  if (units <= 0) return nullptr;
  // The allocation adds and writes the terminator itself, so the second call fills exactly `units`
  // units.
  BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(units));
  if (out == nullptr) return nullptr;
  if (MultiByteToWideChar(CP_THREAD_ACP, 0, s, n, out, units) != units) {
    SysFreeString(out);
    return nullptr;
  }
  return out;
}

BSTR Utf16ToBstr(const wchar_t* s) { return SysAllocString(s); }

}  // namespace automation
}  // namespace tvr
