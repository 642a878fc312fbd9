// The automation class koriva50 (automation/koriva50.h).
#include "automation/koriva50.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>

#include "automation/bstr_text.h"
#include "platform/com/com_error.h"
#include "service/compare.h"
#include "service/date_words.h"
#include "service/formats.h"
#include "service/library.h"
#include "service/pipeline.h"

namespace tvr {
namespace automation {
namespace {

// Carries automation calls on BSTRs to the conversion, comparison, date and property cores. Each
// of the four calls checks that the library is ready, brings its arguments into the form the core
// reads and then runs the core. Convert and ConvertDate share one heap buffer per object, grown by
// Reserve and copied into a new BSTR before they return, so such calls on one object must not
// overlap. Exceptions are turned into error results before they reach the caller.
const char kOutOfMemory[] = "Out of memory.";
const char kNotReady[] = "The library is not initialised.";
const char kUnexpected[] = "Unexpected failure.";

// A text prepared for a core in its format's form: the BSTR's UTF-16 units
// for a UTF-16 format, its 8-bit form for the others.
struct CoreText {
  // Owns the 8-bit copy that `text` points into; for a UTF-16 format it stays empty and `text`
  // points into the caller's BSTR. A copied CoreText would still point into the first one's
  // string.
  std::string bytes;
  const void* text = nullptr;
  int64_t length = 0;  // units

  CoreText(BSTR s, Format f) {
    if (IsUtf16Format(f)) {
      const wchar_t* units = Utf16Text(s);
      text = units;
      length = static_cast<int64_t>(std::wcslen(units));
    } else {
      bytes = ToAnsi(s);
      text = bytes.c_str();
      length = static_cast<int64_t>(bytes.size());
    }
  }
};

}  // namespace

const com::InterfaceEntry<Ckoriva50> Ckoriva50::kInterfaceMap[] = {
    {&IID_Ikoriva50, com::InterfaceOf<Ckoriva50, Ikoriva50>},
    {&IID_IDispatch, com::InterfaceOf<Ckoriva50, Ikoriva50>},
    {&IID_ISupportErrorInfo, com::InterfaceOf<Ckoriva50, ISupportErrorInfo>},
    {nullptr, nullptr},
};

Ckoriva50::~Ckoriva50() { std::free(buffer_); }

HRESULT Ckoriva50::FinalConstruct() {
  // Zeroed, so the buffer reads as an empty string even before a core has written to it.
  buffer_ = static_cast<char*>(std::calloc(kInitialCapacity, 1));
  if (buffer_ == nullptr) return E_OUTOFMEMORY;
  capacity_ = kInitialCapacity;
  return S_OK;
}

STDMETHODIMP Ckoriva50::InterfaceSupportsErrorInfo(REFIID iid) {
  return IsEqualIID(iid, IID_Ikoriva50) ? S_OK : S_FALSE;
}

// Grows to exactly `size`, with no spare room: from 1024, a request for 3000 gives 3000, and a
// later one for 2000 changes nothing. Added bytes are not zeroed.
bool Ckoriva50::Reserve(int64_t size) {
  if (size <= capacity_) return true;
  if (size > kMaxBufferSize) return false;
  // A failed realloc leaves the old block allocated, so the result is tested before it replaces
  // buffer_; assigning it directly would lose that block.
  char* grown = static_cast<char*>(std::realloc(buffer_, static_cast<size_t>(size)));
  if (grown == nullptr) return false;
  buffer_ = grown;
  capacity_ = static_cast<int32_t>(size);
  return true;
}

// Runs inside catch handlers, so it must not throw: if widening the message runs out of memory, a
// wide literal that needs no conversion is reported instead.
HRESULT Ckoriva50::Fail(const char* message) noexcept {
  try {
    const std::wstring text = AnsiToWide(message, std::strlen(message));
    return com::ReportError(CLSID_koriva50, IID_Ikoriva50, text.c_str(), E_FAIL);
  } catch (const std::bad_alloc&) {
    return com::ReportError(CLSID_koriva50, IID_Ikoriva50, L"Out of memory.", E_FAIL);
  }
}

STDMETHODIMP Ckoriva50::Convert(BSTR bstrInput, BSTR bstrInputFormat, BSTR bstrOutputFormat, BSTR* bstrOutput) {
  try {
    if (!LibraryReady()) return Fail(kNotReady);
    // Returned without error information, and only after the readiness check, so an uninitialised
    // library is reported first.
    if (bstrOutput == nullptr) return E_POINTER;
    const std::string inName = ToUpperAnsi(bstrInputFormat);
    const std::string outName = ToUpperAnsi(bstrOutputFormat);
    const Format in = FindFormat(inName.c_str());
    // The message shows the name upper-cased: "foo" gives "FOO - Invalid input format."
    if (in == Format::Unknown) return Fail((inName + " - Invalid input format.").c_str());
    const Format out = FindFormat(outName.c_str());
    if (out == Format::Unknown) return Fail((outName + " - Invalid output format.").c_str());

    const CoreText input(bstrInput, in);
    if (!Reserve(RequiredBufferSize(input.length))) return Fail(kOutOfMemory);
    // capacity_ is in bytes, while a UTF-16 result is limited in two-byte units: 1024 bytes give
    // 512.
    const int32_t capacity = IsUtf16Format(out) ? capacity_ / 2 : capacity_;
    bool outOfMemory = false;
    ConvertText(input.text, in, buffer_, out, capacity, &outOfMemory);
    // The pipeline's own text for this case is no result.
    if (outOfMemory) return Fail(kOutOfMemory);

    // The buffer is not cleared between calls, so the terminator alone separates this result from
    // what an earlier, longer one left behind.
    const BSTR result = IsUtf16Format(out) ? Utf16ToBstr(reinterpret_cast<const wchar_t*>(buffer_))
                                           : AnsiToBstr(buffer_, std::strlen(buffer_));
    if (result == nullptr) return Fail(kOutOfMemory);
    *bstrOutput = result;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return Fail(kOutOfMemory);
  } catch (...) {
    // A C++ exception must not cross the COM boundary, since the caller may not be C++.
    return Fail(kUnexpected);
  }
}

STDMETHODIMP Ckoriva50::Compare(BSTR bstrString1, BSTR bstrString1Format, BSTR bstrString2, BSTR bstrString2Format,
                                LONG* lOutput) {
  try {
    if (!LibraryReady()) return Fail(kNotReady);
    if (lOutput == nullptr) return E_POINTER;
    const std::string name1 = ToUpperAnsi(bstrString1Format);
    const std::string name2 = ToUpperAnsi(bstrString2Format);
    const Format f1 = FindFormat(name1.c_str());
    if (f1 == Format::Unknown) return Fail((name1 + " - Invalid data format.").c_str());
    const Format f2 = FindFormat(name2.c_str());
    if (f2 == Format::Unknown) return Fail((name2 + " - Invalid data format.").c_str());

    // Each operand is prepared for its own format, so UTF-16 units can be compared with 8-bit
    // text. The object's buffer is not used.
    const CoreText text1(bstrString1, f1);
    const CoreText text2(bstrString2, f2);
    *lOutput = CompareText(text1.text, f1, text2.text, f2);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return Fail(kOutOfMemory);
  } catch (...) {
    return Fail(kUnexpected);
  }
}

STDMETHODIMP Ckoriva50::ConvertDate(BSTR bstrInput, LONG bFromEnglish, BSTR* bstrOutput) {
  try {
    if (!LibraryReady()) return Fail(kNotReady);
    if (bstrOutput == nullptr) return E_POINTER;
    const std::string input = ToAnsi(bstrInput);
    // Room for the whole translation, as Convert makes room for its
    // result: no date word grows more than fourfold.
    if (!Reserve(RequiredBufferSize(static_cast<int64_t>(input.size())))) return Fail(kOutOfMemory);
    // Dates are 8-bit on both sides, so the full byte capacity is passed on, unlike for UTF-16
    // output in Convert.
    ConvertDateWords(input.c_str(), bFromEnglish, buffer_, capacity_);

    const BSTR result = AnsiToBstr(buffer_, std::strlen(buffer_));
    if (result == nullptr) return Fail(kOutOfMemory);
    *bstrOutput = result;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return Fail(kOutOfMemory);
  } catch (...) {
    return Fail(kUnexpected);
  }
}

STDMETHODIMP Ckoriva50::SetProperty(BSTR bstrKey, BSTR bstrValue) {
  try {
    if (!LibraryReady()) return Fail(kNotReady);
    // The key keeps its letter case, unlike format names. Both texts are converted before the
    // property is set, so a failed conversion changes nothing.
    const std::string key = ToAnsi(bstrKey);
    const std::string value = ToAnsi(bstrValue);
    SetPropertyValue(key.c_str(), value.c_str());
    return S_OK;
  } catch (const std::bad_alloc&) {
    return Fail(kOutOfMemory);
  } catch (...) {
    return Fail(kUnexpected);
  }
}

}  // namespace automation
}  // namespace tvr
