// The automation server's part of the DLL's load and unload: called by the
// entry point (platform/windows/dll_main.cpp) after the library has been
// initialised and after it has been terminated.
#ifndef TVR_AUTOMATION_SERVER_H
#define TVR_AUTOMATION_SERVER_H

#include <windows.h>

namespace tvr {
namespace automation {

// Gives the module object its object map, the DLL's instance and the type
// library's identifier.
void InitServer(HINSTANCE instance);
void TermServer();

}  // namespace automation
}  // namespace tvr

#endif  // TVR_AUTOMATION_SERVER_H
