// The automation class koriva50: Convert, Compare, ConvertDate and
// SetProperty on BSTR strings, for scripting hosts, over the same cores as
// the exported functions.
//
// The object is of the apartment model; it is created as
// com::ComObject<Ckoriva50> on its own and as com::ComAggObject<Ckoriva50>
// inside an aggregate.  Its interface map: Ikoriva50, IDispatch (the same
// interface), ISupportErrorInfo; IUnknown is the first.  IDispatch is
// answered over the type library.
#ifndef TVR_AUTOMATION_KORIVA50_H
#define TVR_AUTOMATION_KORIVA50_H

#include <windows.h>
#include <oaidl.h>

#include <cstdint>

#include "platform/com/com_dispatch.h"
#include "platform/com/com_object.h"
#include "tvr_koriva_h.h"

namespace tvr {
namespace automation {

class Ckoriva50 : public com::ObjectRoot,
                  public com::DispatchImpl<Ikoriva50, &IID_Ikoriva50>,
                  public ISupportErrorInfo {
 public:
  static const com::InterfaceEntry<Ckoriva50> kInterfaceMap[];
  static constexpr int32_t kInitialCapacity = 1024;

  Ckoriva50() = default;
  ~Ckoriva50();

  // Allocates the result buffer: 1024 zero bytes.  E_OUTOFMEMORY fails the
  // creation.
  HRESULT FinalConstruct();

  // S_OK for Ikoriva50, S_FALSE for any other interface.
  STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override;

  // Every method returns E_FAIL with the thread's error information set
  // ("<ProgID>:<message>") when it fails, and then stores nothing in its
  // [out] parameter.
  STDMETHODIMP Convert(BSTR bstrInput, BSTR bstrInputFormat, BSTR bstrOutputFormat, BSTR* bstrOutput) override;
  STDMETHODIMP Compare(BSTR bstrString1, BSTR bstrString1Format, BSTR bstrString2, BSTR bstrString2Format,
                       LONG* lOutput) override;
  STDMETHODIMP ConvertDate(BSTR bstrInput, LONG bFromEnglish, BSTR* bstrOutput) override;
  STDMETHODIMP SetProperty(BSTR bstrKey, BSTR bstrValue) override;

 private:
  // Grows the buffer to `size` bytes when it is smaller, never shrinks it.
  // False when memory runs out; the buffer is then the one of before.
  bool Reserve(int64_t size);

  // E_FAIL with the error information for `message` (8-bit text in the
  // thread's ANSI code page).
  static HRESULT Fail(const char* message) noexcept;

  // The results of Convert and ConvertDate, before they become BSTRs.
  char* buffer_ = nullptr;
  int32_t capacity_ = 0;  // bytes
};

}  // namespace automation
}  // namespace tvr

#endif  // TVR_AUTOMATION_KORIVA50_H
