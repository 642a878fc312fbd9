// Entry point of tvr_koriva.dll.  The C runtime runs the library's static
// constructors before DllMain sees the attach and its destructors after the
// detach.  A failed initialisation fails the load: LoadLibrary returns NULL
// and the detach follows at once (DetachLibrary after a failed
// AttachLibrary, or a second time, does nothing harmful).  The automation
// server's module object is initialised once the library is ready and
// terminated after it.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "automation/server.h"
#include "service/library.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      // Nothing here needs the thread notifications (the comparison's
      // per-thread buffers are the C runtime's thread-local storage).
      DisableThreadLibraryCalls(instance);
      if (!tvr::AttachLibrary()) return FALSE;
      tvr::automation::InitServer(instance);
      return TRUE;
    case DLL_PROCESS_DETACH:
      tvr::DetachLibrary();
      tvr::automation::TermServer();
      return TRUE;
    default:
      return TRUE;
  }
}
