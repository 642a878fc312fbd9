// The class factory of a creatable class (Windows only): one static object
// per class, handed out by DllGetClassObject for the life of the process.
#ifndef TVR_PLATFORM_COM_COM_FACTORY_H
#define TVR_PLATFORM_COM_COM_FACTORY_H

#include <windows.h>
#include <unknwn.h>

namespace tvr {
namespace com {

class ClassFactory final : public IClassFactory {
 public:
  // Creator<T>::CreateInstance (platform/com/com_object.h).
  using CreateFunction = HRESULT (*)(IUnknown* outer, REFIID iid, void** out);

  constexpr explicit ClassFactory(CreateFunction create) : create_(create) {}
  ClassFactory(const ClassFactory&) = delete;
  ClassFactory& operator=(const ClassFactory&) = delete;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  // The factory is never destroyed; each reference that a client holds
  // keeps the module loaded, as a lock does.  Clients in any apartment may
  // hold it, so the count is interlocked.
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  STDMETHODIMP LockServer(BOOL lock) override;

 private:
  CreateFunction create_;
  LONG references_ = 0;
};

}  // namespace com
}  // namespace tvr

#endif  // TVR_PLATFORM_COM_COM_FACTORY_H
