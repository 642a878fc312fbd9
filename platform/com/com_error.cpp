// The thread's error information (platform/com/com_error.h).
#include "platform/com/com_error.h"

#include <oaidl.h>
#include <objbase.h>
#include <oleauto.h>

#include <cwchar>
#include <new>
#include <string>

namespace tvr {
namespace com {

HRESULT ReportError(REFCLSID clsid, REFIID iid, const wchar_t* message, HRESULT hr) noexcept {
  wchar_t* progId = nullptr;
  if (FAILED(ProgIDFromCLSID(clsid, &progId))) progId = nullptr;
  ICreateErrorInfo* creator = nullptr;
  IErrorInfo* error = nullptr;
  try {
    const std::wstring source = progId != nullptr ? progId : L"Unknown class";
    const std::wstring description = source + L":" + message;
    if (SUCCEEDED(CreateErrorInfo(&creator))) {
      creator->SetGUID(iid);
      creator->SetSource(const_cast<LPOLESTR>(source.c_str()));
      creator->SetDescription(const_cast<LPOLESTR>(description.c_str()));
      creator->SetHelpContext(0);
      creator->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&error));
    }
  } catch (const std::bad_alloc&) {
  }
  // A failure without an error object of its own must not carry an older
  // one's text.
  SetErrorInfo(0, error);
  if (error != nullptr) error->Release();
  if (creator != nullptr) creator->Release();
  if (progId != nullptr) CoTaskMemFree(progId);
  return hr;
}

}  // namespace com
}  // namespace tvr
