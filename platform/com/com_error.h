// The thread's error information for a failing method (Windows only).
#ifndef TVR_PLATFORM_COM_COM_ERROR_H
#define TVR_PLATFORM_COM_COM_ERROR_H

#include <windows.h>

namespace tvr {
namespace com {

// Sets the calling thread's error information: a new error object for
// interface `iid` whose source is the ProgID registered for `clsid` (or
// "Unknown class" when none is), whose description is that source, ":"
// and `message`, with no help file and help context 0.  Returns `hr`; when
// the error object cannot be made the thread is left without one.
HRESULT ReportError(REFCLSID clsid, REFIID iid, const wchar_t* message, HRESULT hr) noexcept;

}  // namespace com
}  // namespace tvr

#endif  // TVR_PLATFORM_COM_COM_ERROR_H
