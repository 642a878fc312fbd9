// IDispatch of a dual interface, answered by OLE Automation over the
// module's own type library (Windows only).  A class derives from
// DispatchImpl<Ikoriva50, &IID_Ikoriva50> in place of Ikoriva50: names are
// resolved and calls dispatched through the interface's one type
// information, so the dispatch identifiers, argument conversions and
// optional arguments are those that the type library describes.
#ifndef TVR_PLATFORM_COM_COM_DISPATCH_H
#define TVR_PLATFORM_COM_COM_DISPATCH_H

#include <windows.h>
#include <oaidl.h>
#include <oleauto.h>

#include "platform/com/com_module.h"

namespace tvr {
namespace com {

template <class Interface, const IID* kInterfaceId>
class DispatchImpl : public Interface {
 public:
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 1;
    return S_OK;
  }

  STDMETHODIMP GetTypeInfo(UINT index, LCID /*locale*/, ITypeInfo** info) override {
    if (info == nullptr) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    return TheModule().GetTypeInfo(*kInterfaceId, info);
  }

  STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID /*locale*/, DISPID* ids) override {
    if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    HRESULT hr = TheModule().GetTypeInfo(*kInterfaceId, &info);
    if (FAILED(hr)) return hr;
    hr = DispGetIDsOfNames(info, names, count, ids);
    info->Release();
    return hr;
  }

  STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID /*locale*/, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                      EXCEPINFO* exception, UINT* argumentError) override {
    if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    HRESULT hr = TheModule().GetTypeInfo(*kInterfaceId, &info);
    if (FAILED(hr)) return hr;
    // A method's failure comes back as DISP_E_EXCEPTION, with the thread's
    // error information copied into *exception.
    hr = DispInvoke(static_cast<Interface*>(this), info, id, flags, parameters, result, exception, argumentError);
    info->Release();
    return hr;
  }
};

}  // namespace com
}  // namespace tvr

#endif  // TVR_PLATFORM_COM_COM_DISPATCH_H
