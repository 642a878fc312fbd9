// The class factory (platform/com/com_factory.h).
#include "platform/com/com_factory.h"

#include "platform/com/com_module.h"

namespace tvr {
namespace com {

STDMETHODIMP ClassFactory::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) return E_NOINTERFACE;
  // This goes through the class's own AddRef, so a successful query also locks the module, while
  // the early returns above leave both counts alone.
  AddRef();
  *out = static_cast<IClassFactory*>(this);
  return S_OK;
}

STDMETHODIMP_(ULONG) ClassFactory::AddRef() {
  // The module is locked before the count rises, and Release unlocks it after the count falls, so
  // the lock spans the whole reference.
  TheModule().Lock();
  return static_cast<ULONG>(InterlockedIncrement(&references_));
}

STDMETHODIMP_(ULONG) ClassFactory::Release() {
  const LONG left = InterlockedDecrement(&references_);
  TheModule().Unlock();
  return static_cast<ULONG>(left);
}

STDMETHODIMP ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  return create_(outer, iid, out);
}

// References and server locks add to one module count: two references and one LockServer(TRUE)
// make three.
STDMETHODIMP ClassFactory::LockServer(BOOL lock) {
  if (lock)
    TheModule().Lock();
  else
    TheModule().Unlock();
  return S_OK;
}

}  // namespace com
}  // namespace tvr
