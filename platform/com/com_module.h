// The module object of an in-process COM server (Windows only): its lock
// count, its object map, its registration, and the type information that
// the dual interfaces dispatch through.  One per DLL, reached through
// TheModule().
#ifndef TVR_PLATFORM_COM_COM_MODULE_H
#define TVR_PLATFORM_COM_COM_MODULE_H

#include <windows.h>
#include <oaidl.h>
#include <unknwn.h>

#include <cstddef>
#include <string>
#include <vector>

namespace tvr {
namespace com {

// One creatable class of the module.
struct ClassEntry {
  const CLSID* clsid;
  // Identifier of the resource of type "REGISTRY" holding the class's
  // registry script (platform/com/com_registrar.h).
  UINT registryScript;
  // The class's one factory, static and never destroyed.
  IClassFactory* factory;
};

class ComModule {
 public:
  // Called by the DLL's entry point when it is loaded, before any export
  // can be reached.  `typeLibrary` is the identifier of the type library
  // that the DLL carries as its resource "TYPELIB" 1.
  void Init(HINSTANCE instance, const ClassEntry* classes, size_t classCount, const GUID* typeLibrary);
  // Called when the DLL is unloaded.  It forgets the object map and
  // touches no COM or OLE Automation function: the loader's lock is held.
  void Term();

  // Live objects, class factory references and server locks.
  LONG Lock();
  LONG Unlock();
  LONG LockCount() const;

  // S_OK when nothing holds the module, else S_FALSE.  With S_OK the cached
  // type information is released: nothing can use it any more.
  HRESULT CanUnloadNow();

  // The factory of the class `clsid` asked for `iid`, or
  // CLASS_E_CLASSNOTAVAILABLE for a class that the module does not have.
  HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out);

  // Runs every class's registry script and registers the type library;
  // returns the first failure.
  HRESULT RegisterServer();
  // Runs every class's registry script in removal mode and unregisters the
  // type library; returns the first failure.
  HRESULT UnregisterServer();

  // The type information of interface `iid` from the module's own type
  // library, loaded once and cached; AddRef'ed for the caller.
  HRESULT GetTypeInfo(REFIID iid, ITypeInfo** out);

 private:
  struct TypeInfoSlot {
    IID iid;
    ITypeInfo* info;
  };

  // The full path of the DLL's file.  Throws std::bad_alloc.
  std::wstring ModulePath() const;
  void ReleaseTypeInfo();

  HINSTANCE instance_ = nullptr;
  const ClassEntry* classes_ = nullptr;
  size_t classCount_ = 0;
  const GUID* typeLibrary_ = nullptr;
  mutable LONG locks_ = 0;
  SRWLOCK typeInfoLock_ = SRWLOCK_INIT;
  std::vector<TypeInfoSlot> typeInfo_;  // one per interface asked for, under the lock
};

ComModule& TheModule();

}  // namespace com
}  // namespace tvr

#endif  // TVR_PLATFORM_COM_COM_MODULE_H
