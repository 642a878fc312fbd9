// The module's object map and the four standard exports of an in-process
// COM server: DllCanUnloadNow, DllGetClassObject, DllRegisterServer and
// DllUnregisterServer (service/tvr_koriva.def gives their ordinals).
#include "automation/server.h"

#include "automation/koriva50.h"
#include "automation/resource_ids.h"
#include "platform/com/com_factory.h"
#include "platform/com/com_module.h"
#include "tvr_koriva_h.h"

namespace tvr {
namespace automation {
namespace {

// The one factory of koriva50 for the life of the process.
com::ClassFactory koriva50Factory(com::Creator<Ckoriva50>::CreateInstance);

const com::ClassEntry kObjectMap[] = {
    {&CLSID_koriva50, IDR_KORIVA50, &koriva50Factory},
};

}  // namespace

void InitServer(HINSTANCE instance) {
  com::TheModule().Init(instance, kObjectMap, sizeof kObjectMap / sizeof kObjectMap[0], &LIBID_Tvr_Koriva);
}

void TermServer() { com::TheModule().Term(); }

}  // namespace automation
}  // namespace tvr

// Not declared by the SDK headers.
STDAPI DllRegisterServer();
STDAPI DllUnregisterServer();

// S_OK once no object, no factory reference and no server lock is left.
STDAPI DllCanUnloadNow() { return tvr::com::TheModule().CanUnloadNow(); }

// The factory of koriva50; CLASS_E_CLASSNOTAVAILABLE for any other class.
STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
  return tvr::com::TheModule().GetClassObject(clsid, iid, out);
}

// Writes the registry script's entries (the class key is rewritten whole),
// then registers the type library from the DLL's own resource.
STDAPI DllRegisterServer() { return tvr::com::TheModule().RegisterServer(); }

// Removes the script's entries and unregisters the type library.
STDAPI DllUnregisterServer() { return tvr::com::TheModule().UnregisterServer(); }
