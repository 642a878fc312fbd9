// The module object: lock count, object map, registration and the cached
// type information (platform/com/com_module.h).
#include "platform/com/com_module.h"

#include <oleauto.h>

#include <new>

#include "platform/com/com_registrar.h"

namespace tvr {
namespace com {
namespace {

// Constant-initialised: it exists before any static constructor runs and
// after every static destructor.
ComModule theModule;

// Releases a TLIBATTR when it goes out of scope.
struct LibraryAttributes {
  ITypeLib* library;
  TLIBATTR* attributes = nullptr;
  explicit LibraryAttributes(ITypeLib* l) : library(l) {}
  // The library pointer is borrowed without a reference, so the library must be released only
  // after this object is gone. When GetLibAttr fails, attributes stays null and there is nothing
  // to give back.
  ~LibraryAttributes() {
    if (attributes != nullptr) library->ReleaseTLibAttr(attributes);
  }
};

}  // namespace

ComModule& TheModule() { return theModule; }

// Only the pointers are kept, so the class table and the GUID must outlive their use here. A null
// typeLibrary makes registration and unregistration skip the type library step.
void ComModule::Init(HINSTANCE instance, const ClassEntry* classes, size_t classCount, const GUID* typeLibrary) {
  instance_ = instance;
  classes_ = classes;
  classCount_ = classCount;
  typeLibrary_ = typeLibrary;
}

void ComModule::Term() {
  // A type information still cached is left to the process's end: OLE
  // Automation may not be called while the loader's lock is held.
  classes_ = nullptr;
  // With a count of zero, GetClassObject finds no class and the registration loops do nothing.
  classCount_ = 0;
}

LONG ComModule::Lock() { return InterlockedIncrement(&locks_); }
LONG ComModule::Unlock() { return InterlockedDecrement(&locks_); }
// Exchanging 0 for 0 never changes the count; it is simply an atomic read.
LONG ComModule::LockCount() const { return InterlockedCompareExchange(&locks_, 0, 0); }

HRESULT ComModule::CanUnloadNow() {
  if (LockCount() != 0) return S_FALSE;
  // The cache is emptied here because Term may not call OLE Automation. If the module stays loaded
  // after all, the next GetTypeInfo loads the information again.
  ReleaseTypeInfo();
  return S_OK;
}

HRESULT ComModule::GetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  for (size_t i = 0; i < classCount_; ++i)
    if (IsEqualCLSID(clsid, *classes_[i].clsid)) return classes_[i].factory->QueryInterface(iid, out);
  return CLASS_E_CLASSNOTAVAILABLE;
}

// Returns an empty string on failure, which the registration methods turn into the thread's last
// error.
std::wstring ComModule::ModulePath() const {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(instance_, &path[0], static_cast<DWORD>(path.size()));
    if (n == 0) return std::wstring();
    // A truncated path returns the full buffer size, a complete one its length without the
    // terminator. A path of exactly 260 characters thus fails this test at size 260, and passes
    // with 260 < 520 after one doubling.
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// Stops at the first failing script, so the type library is registered only after every class
// script has succeeded.
HRESULT ComModule::RegisterServer() {
  try {
    const std::wstring path = ModulePath();
    if (path.empty()) return HRESULT_FROM_WIN32(GetLastError());
    const ScriptVariable variables[] = {{L"MODULE", path.c_str()}};
    for (size_t i = 0; i < classCount_; ++i) {
      const HRESULT hr = RunRegistryScriptResource(instance_, classes_[i].registryScript, variables, 1, true);
      if (FAILED(hr)) return hr;
    }
    if (typeLibrary_ == nullptr) return S_OK;
    ITypeLib* library = nullptr;
    // REGKIND_NONE loads the library without registering it, which leaves that to the explicit
    // RegisterTypeLib call below.
    HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
    if (FAILED(hr)) return hr;
    // Records the DLL as the library's location and its dual interfaces
    // with the automation marshaller.
    hr = RegisterTypeLib(library, const_cast<OLECHAR*>(path.c_str()), nullptr);
    library->Release();
    return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// Unlike RegisterServer, this carries on after a failure so that as much as possible is removed,
// and reports the earliest error.
HRESULT ComModule::UnregisterServer() {
  try {
    const std::wstring path = ModulePath();
    if (path.empty()) return HRESULT_FROM_WIN32(GetLastError());
    const ScriptVariable variables[] = {{L"MODULE", path.c_str()}};
    HRESULT first = S_OK;
    for (size_t i = 0; i < classCount_; ++i) {
      const HRESULT hr = RunRegistryScriptResource(instance_, classes_[i].registryScript, variables, 1, false);
      // Once first holds a failure it is no longer overwritten: results S_OK, E_FAIL, S_OK leave
      // E_FAIL.
      if (SUCCEEDED(first)) first = hr;
    }
    if (typeLibrary_ == nullptr) return first;
    ITypeLib* library = nullptr;
    HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
    if (SUCCEEDED(hr)) {
      // The inner scope matters: the attributes are released at its closing brace, before the
      // library itself is released below.
      LibraryAttributes attributes(library);
      hr = library->GetLibAttr(&attributes.attributes);
      if (SUCCEEDED(hr)) {
        const TLIBATTR& a = *attributes.attributes;
        // Version, locale and system kind are read from the module's own library, so they match
        // what that library was registered under.
        hr = UnRegisterTypeLib(*typeLibrary_, a.wMajorVerNum, a.wMinorVerNum, a.lcid, a.syskind);
      }
    }
    if (library != nullptr) library->Release();
    return SUCCEEDED(first) ? hr : first;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT ComModule::GetTypeInfo(REFIID iid, ITypeInfo** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  // The lock is held across the load as well, so two threads asking for the same interface cannot
  // both load it and cache it twice.
  AcquireSRWLockExclusive(&typeInfoLock_);
  HRESULT hr = S_OK;
  ITypeInfo* info = nullptr;
  for (const TypeInfoSlot& slot : typeInfo_)
    if (IsEqualIID(iid, slot.iid)) info = slot.info;
  if (info == nullptr) {
    try {
      // Reserving comes before anything is acquired. An exception from here or from ModulePath
      // therefore leaves no library or type information to release.
      typeInfo_.reserve(typeInfo_.size() + 1);
      ITypeLib* library = nullptr;
      hr = LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, &library);
      if (SUCCEEDED(hr)) {
        // The type information keeps its library alive.
        hr = library->GetTypeInfoOfGuid(iid, &info);
        library->Release();
      }
      if (SUCCEEDED(hr)) typeInfo_.push_back(TypeInfoSlot{iid, info});  // room reserved: cannot throw
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    }
  }
  if (SUCCEEDED(hr)) {
    // The cache keeps the reference it got from the library, and the caller receives a second one
    // to release.
    info->AddRef();
    *out = info;
  }
  ReleaseSRWLockExclusive(&typeInfoLock_);
  return hr;
}

// Drops only the cache's own references; a client that still holds a type information keeps it
// alive through its own.
void ComModule::ReleaseTypeInfo() {
  AcquireSRWLockExclusive(&typeInfoLock_);
  for (const TypeInfoSlot& slot : typeInfo_) slot.info->Release();
  typeInfo_.clear();
  ReleaseSRWLockExclusive(&typeInfoLock_);
}

}  // namespace com
}  // namespace tvr
