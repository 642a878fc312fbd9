// Entry point of tvr_koriva.dll.  The C runtime has built the library's
// static objects before it calls DllMain for the attach, and destroys them
// after the detach, so AttachLibrary and DetachLibrary see a complete
// application object.  A failed initialisation fails the load: LoadLibrary
// then returns NULL and the system calls the detach right away.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "service/library.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      // The library keeps no per-thread state.
      DisableThreadLibraryCalls(instance);
      return tvr::AttachLibrary() ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
      tvr::DetachLibrary();
      return TRUE;
    default:
      return TRUE;
  }
}
