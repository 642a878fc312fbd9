// A C++ client of the automation class koriva50, registered by
// com_register_test.exe: creates objects through COM and checks the
// interface map, the error information, the methods through the virtual
// table and through IDispatch, the type library, aggregation, the class
// factory and DllCanUnloadNow, and the failures when memory runs out.
//
// The DLL beside the program is also loaded directly (the same module that
// COM loads from the registered path) for its exports.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "tvr_koriva.h"
#include "tvr_koriva_h.h"
#include "win32_check.h"

namespace {

using tvr_win32_test::ExeDirectory;
using tvr_win32_test::Tally;

// Expected twice in the error information: alone as the source, and as the prefix of the
// description.
const wchar_t kProgId[] = L"Tvr_Koriva.koriva50.1";
const wchar_t kKa[] = L"\u0D15";
// കേരളം and its ISO 15919 romanization, kēraḷaṁ.
const wchar_t kKeralam[] = L"\u0D15\u0D47\u0D30\u0D33\u0D02";
const wchar_t kKeralamIso[] = L"k\u0113ra\u1E37a\u1E41";
// കേരളം in TvrCode: bytes above 0x7F, which cross as characters of the
// thread's ANSI code page.
const char kKeralamTvrCode[] = "\x7A\x71\x96\x64\x9A\x64\x58";

using CanUnloadFunction = HRESULT(STDAPICALLTYPE*)();
using GetClassObjectFunction = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
using SetPropertyFunction = int32_t(TVR_CALL*)(const char*, const char*);
using ConvertFunction = int32_t(TVR_CALL*)(const void*, const char*, void*, const char*, int32_t);

// Entry points taken from the directly loaded DLL. They stay null until wmain fills them, and they
// are valid only until its FreeLibrary.
struct Exports {
  HMODULE dll = nullptr;
  CanUnloadFunction canUnloadNow = nullptr;
  GetClassObjectFunction getClassObject = nullptr;
  SetPropertyFunction setProperty = nullptr;
  ConvertFunction convert = nullptr;
};

// GetProcAddress returns one fixed function type. The cast passes through void (*)(), which GCC
// and Clang accept as a generic function pointer without a mismatch warning. A missing export
// comes back as null.
template <class Function>
Function Find(HMODULE dll, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(dll, name)));
}

// Built before wmain runs. The file name is appended directly, so ExeDirectory has to end with a
// separator. A full path keeps the DLL search order out of the choice of module.
const std::wstring kDll = ExeDirectory() + L"tvr_koriva.dll";

// An owned BSTR.
class Bstr {
 public:
  Bstr() = default;
  // SysAllocString gives null for null, so Bstr(nullptr) holds a null BSTR, which is how the tests
  // pass a missing text.
  explicit Bstr(const wchar_t* s) : s_(SysAllocString(s)) {}
  ~Bstr() { SysFreeString(s_); }
  // Copying is disabled because two owners of one BSTR would both free it.
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return s_; }
  // Frees the old string first, since a callee overwrites an [out] pointer without freeing what it
  // held. This lets one Bstr serve many calls, and after a call that stores nothing it is null,
  // not a stale result.
  BSTR* out() {
    SysFreeString(s_);
    s_ = nullptr;
    return &s_;
  }
  // The length comes from the BSTR itself, so inner zeros count. A null pointer reads as "(null)"
  // and so differs from an empty string: a check that expects L"" demands an allocated result.
  std::wstring text() const { return s_ != nullptr ? std::wstring(s_, SysStringLen(s_)) : L"(null)"; }

 private:
  BSTR s_ = nullptr;
};

// The leading space before a unit matches the "got%s" format of CheckText. A UTF-16 unit needs six
// characters here: the space, four digits and the terminator.
std::string Hex(const std::wstring& s) {
  std::string out;
  char unit[8];
  for (wchar_t c : s) {
    std::snprintf(unit, sizeof unit, " %04X", static_cast<unsigned>(c));
    out += unit;
  }
  return out;
}

// The result is taken by reference, so callers may make the converting call in the same argument
// list: the text is read only in this body, after all arguments have been evaluated. The test for
// S_OK is exact, so another success code such as S_FALSE fails.
void CheckText(Tally& t, HRESULT hr, const Bstr& result, const std::wstring& expected, const char* what) {
  const bool ok = hr == S_OK && result.text() == expected;
  t.Check(ok, what);
  if (!ok) std::printf("  hr %08lX, got%s, expected%s\n", hr, Hex(result.text()).c_str(), Hex(expected).c_str());
}

// Makes real BSTRs of the three inputs, which are freed on return; the old content of result is
// freed just before the method is called.
HRESULT Convert(Ikoriva50* k, const wchar_t* text, const wchar_t* from, const wchar_t* to, Bstr& result) {
  Bstr input(text), in(from), out(to);
  return k->Convert(input.get(), in.get(), out.get(), result.out());
}

// The thread's error information after a failed call: E_FAIL, the ProgID
// as source, "<ProgID>:<message>", the interface, no help.
void CheckErrorInfo(Tally& t, HRESULT hr, const std::wstring& message, const char* what) {
  std::string label(what);
  t.Check(hr == E_FAIL, (label + ": E_FAIL").c_str());
  IErrorInfo* error = nullptr;
  // GetErrorInfo hands over the thread's error object and clears it. It therefore has to run after
  // the failing call and before another COM call can replace the object, and it finds each error
  // only once.
  if (GetErrorInfo(0, &error) != S_OK || error == nullptr) {
    t.Check(false, (label + ": error information set").c_str());
    return;
  }
  Bstr description, source, helpFile;
  GUID guid = GUID_NULL;
  // Starts at 1 so that the later test for 0 proves that GetHelpContext stored a value.
  DWORD context = 1;
  error->GetDescription(description.out());
  error->GetSource(source.out());
  error->GetHelpFile(helpFile.out());
  error->GetGUID(&guid);
  error->GetHelpContext(&context);
  error->Release();
  // For the format name utf8 this gives "Tvr_Koriva.koriva50.1:UTF8 - Invalid input format."
  const std::wstring expected = std::wstring(kProgId) + L":" + message;
  t.Check(description.text() == expected, (label + ": description").c_str());
  if (description.text() != expected) std::printf("  got '%ls'\n", description.text().c_str());
  t.Check(source.text() == kProgId, (label + ": source is the ProgID").c_str());
  t.Check(IsEqualGUID(guid, IID_Ikoriva50), (label + ": interface Ikoriva50").c_str());
  // Either a null or an empty help file counts as none, as both mean the same for a BSTR.
  t.Check((helpFile.get() == nullptr || SysStringLen(helpFile.get()) == 0) && context == 0,
          (label + ": no help").c_str());
}

// The caller owns the one reference returned and must release it. The calling thread has to have
// initialized COM; a failure gives null.
Ikoriva50* Create() {
  Ikoriva50* k = nullptr;
  if (FAILED(CoCreateInstance(CLSID_koriva50, nullptr, CLSCTX_INPROC_SERVER, IID_Ikoriva50,
                              reinterpret_cast<void**>(&k))))
    return nullptr;
  return k;
}

// Four single-threaded apartments, each creating its own koriva50 objects
// and converting at once: every result is its own.
struct ApartmentWork {
  std::wstring text;
  std::wstring expected;
  // Incremented without interlocking: one thread alone uses this element, and the creating thread
  // reads it only after the wait has ended.
  LONG failures = 0;
};

DWORD WINAPI ApartmentBody(LPVOID p) {
  ApartmentWork& w = *static_cast<ApartmentWork*>(p);
  // A thread joins its own apartment before it creates objects. On failure it returns without
  // CoUninitialize, which may only balance a successful initialization.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    ++w.failures;
    return 0;
  }
  // A new object for each of the 50 rounds makes creation and destruction overlap between the
  // threads, not just the conversions. The object is released before the apartment is closed.
  for (int round = 0; round < 50; ++round) {
    Ikoriva50* k = Create();
    if (k == nullptr) {
      ++w.failures;
      continue;
    }
    Bstr r;
    if (FAILED(Convert(k, w.text.c_str(), L"UNICODE", L"MALTRANS", r)) || r.text() != w.expected) ++w.failures;
    k->Release();
  }
  CoUninitialize();
  return 0;
}

void CheckApartmentThreads(Tally& t) {
  ApartmentWork work[4];
  // Thread i gets i + 1 copies of the word, so the third expects "kEraLaM" three times. The
  // differing lengths make a result that leaked from another thread visible.
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k <= i; ++k) work[i].text += kKeralam;
    for (int k = 0; k <= i; ++k) work[i].expected += L"kEraLaM";
  }
  HANDLE threads[4];
  for (int i = 0; i < 4; ++i) threads[i] = CreateThread(nullptr, 0, ApartmentBody, &work[i], 0, nullptr);
  // The work items live on this stack, so the function must not return before all threads end.
  // This thread pumps no messages while it waits, which is fine because no object is used from
  // another apartment.
  WaitForMultipleObjects(4, threads, TRUE, INFINITE);
  LONG failures = 0;
  for (int i = 0; i < 4; ++i) {
    CloseHandle(threads[i]);
    failures += work[i].failures;
  }
  t.Check(failures == 0, "four apartment threads convert at once, each its own result");
}

// ---- the interface map ----

void CheckQueryInterface(Tally& t, Ikoriva50* k) {
  // COM identifies an object by its IUnknown pointer, so this one is kept as the reference value
  // for the comparisons below and released after them.
  IUnknown* identity = nullptr;
  t.Check(k->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)) == S_OK && identity != nullptr,
          "QueryInterface IUnknown");
  const IID* accepted[] = {&IID_IUnknown, &IID_IDispatch, &IID_Ikoriva50, &IID_ISupportErrorInfo};
  const char* names[] = {"IUnknown", "IDispatch", "Ikoriva50", "ISupportErrorInfo"};
  char what[96];
  for (int i = 0; i < 4; ++i) {
    IUnknown* p = nullptr;
    std::snprintf(what, sizeof what, "QueryInterface %s", names[i]);
    t.Check(k->QueryInterface(*accepted[i], reinterpret_cast<void**>(&p)) == S_OK && p != nullptr, what);
    if (p == nullptr) continue;
    IUnknown* again = nullptr;
    // Asks back from the interface just obtained: an interface that answered with a different
    // IUnknown would look like a separate object to COM.
    p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&again));
    std::snprintf(what, sizeof what, "%s answers IUnknown with the object's identity", names[i]);
    t.Check(again == identity, what);
    if (again != nullptr) again->Release();
    p->Release();
  }
  IDispatch* dispatch = nullptr;
  k->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  // Both are compared as plain addresses. Ikoriva50 derives from IDispatch, so a single pointer
  // serves early-bound and late-bound callers.
  t.Check(static_cast<void*>(dispatch) == static_cast<void*>(k), "IDispatch is the dual interface itself");
  if (dispatch != nullptr) dispatch->Release();

  const IID* refused[] = {&IID_IPersist, &IID_IClassFactory, &IID_IMarshal, &IID_IStream};
  for (const IID* iid : refused) {
    // Starts at a non-null value so that the check proves the refusal cleared the pointer, as
    // QueryInterface must.
    void* p = reinterpret_cast<void*>(1);
    const HRESULT hr = k->QueryInterface(*iid, &p);
    t.Check(hr == E_NOINTERFACE && p == nullptr, "QueryInterface refuses an interface not in the map");
  }
  if (identity != nullptr) identity->Release();

  ISupportErrorInfo* support = nullptr;
  if (k->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)) == S_OK) {
    t.Check(support->InterfaceSupportsErrorInfo(IID_Ikoriva50) == S_OK, "InterfaceSupportsErrorInfo(Ikoriva50) S_OK");
    // S_FALSE is a success code, so the exact value is compared; SUCCEEDED could not tell the two
    // answers apart.
    t.Check(support->InterfaceSupportsErrorInfo(IID_IDispatch) == S_FALSE,
            "InterfaceSupportsErrorInfo(IDispatch) S_FALSE");
    support->Release();
  }
}

// ---- the methods through the virtual table ----

std::wstring FromCodePage(UINT codePage, const char* bytes) {
  // With length -1 the count includes the terminator: the seven TvrCode bytes give n = 8 and a
  // string of seven units. A failed conversion returns 0 and becomes the empty string.
  wchar_t units[64];
  const int n = MultiByteToWideChar(codePage, 0, bytes, -1, units, 64);
  return n > 0 ? std::wstring(units, n - 1) : L"";
}

void CheckMethods(Tally& t, Ikoriva50* k) {
  Bstr r;
  CheckText(t, Convert(k, kKa, L"UNICODE", L"MALTRANS", r), r, L"ka", "U+0D15 from UNICODE to MALTRANS is 'ka'");
  CheckText(t, Convert(k, L"ka", L"maltrans", L"unicode", r), r, kKa, "'ka' from MALTRANS to UNICODE is U+0D15");
  CheckText(t, Convert(k, kKeralam, L"UNICODE", L"ISO15919", r), r, kKeralamIso, "UNICODE to ISO15919 in full");
  CheckText(t, Convert(k, kKeralamIso, L"ISO15919", L"UNICODE", r), r, kKeralam, "ISO15919 to UNICODE");
  CheckText(t, Convert(k, L"ka", L"BRAILLE", L"UNICODE", r), r, L"", "BRAILLE as input gives the empty string");
  CheckText(t, Convert(k, nullptr, L"UNICODE", L"MALTRANS", r), r, L"", "a null BSTR is the empty text");

  // Byte formats: the bytes are characters of the thread's ANSI code page.
  const std::wstring asAnsi = FromCodePage(CP_THREAD_ACP, kKeralamTvrCode);
  // The expected text is computed with the same code page constant, so the check holds on machines
  // with different system locales.
  CheckText(t, Convert(k, kKeralam, L"UNICODE", L"TVRCODE", r), r, asAnsi,
            "TVRCODE output in the thread's ANSI code page");
  CheckText(t, Convert(k, asAnsi.c_str(), L"TVRCODE", L"UNICODE", r), r, kKeralam,
            "TVRCODE input in the thread's ANSI code page");
  // The thread's code page, not the process's: Russian has 1251, where
  // 0x9A is U+045A (U+0161 in 1252).
  const LCID locale = GetThreadLocale();
  // The expected string is computed anew after the switch, because the earlier one belongs to the
  // old code page.
  if (SetThreadLocale(MAKELCID(MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT), SORT_DEFAULT))) {
    const std::wstring as1251 = FromCodePage(1251, kKeralamTvrCode);
    t.Check(as1251 == FromCodePage(CP_THREAD_ACP, kKeralamTvrCode), "thread locale Russian gives code page 1251");
    // The object was created before the switch, so this passes only if the code page is looked up
    // when the call is made and not kept from creation.
    CheckText(t, Convert(k, kKeralam, L"UNICODE", L"TVRCODE", r), r, as1251,
              "TVRCODE output follows the thread's locale");
    CheckText(t, Convert(k, as1251.c_str(), L"TVRCODE", L"UNICODE", r), r, kKeralam,
              "TVRCODE input follows the thread's locale");
    // Restores the locale, since the remaining conversions and the later checks run on this same
    // thread.
    SetThreadLocale(locale);
  } else {
    t.Check(false, "SetThreadLocale");
  }

  // Failures store nothing in the [out] parameter.
  Bstr in(L"ka"), bad(L"utf8"), maltrans(L"MALTRANS"), latin(L"latin");
  // A marker that is compared but never dereferenced or freed. It is a raw BSTR because a Bstr
  // would pass it to SysFreeString.
  BSTR untouched = reinterpret_cast<BSTR>(static_cast<uintptr_t>(0x1234));
  BSTR out = untouched;
  HRESULT hr = k->Convert(in.get(), bad.get(), maltrans.get(), &out);
  CheckErrorInfo(t, hr, L"UTF8 - Invalid input format.", "input format 'utf8'");
  t.Check(out == untouched, "nothing stored after a failure");
  hr = k->Convert(in.get(), maltrans.get(), latin.get(), &out);
  CheckErrorInfo(t, hr, L"LATIN - Invalid output format.", "output format 'latin'");
  t.Check(out == untouched, "nothing stored after a failure");

  LONG order = 7;
  Bstr kha(L"kha"), tvrkbd(L"TVRKBD"), unicode(L"UNICODE"), ka(kKa);
  t.Check(k->Compare(in.get(), maltrans.get(), kha.get(), maltrans.get(), &order) == S_OK && order == -1,
          "Compare ka, kha: -1");
  t.Check(k->Compare(kha.get(), maltrans.get(), ka.get(), unicode.get(), &order) == S_OK && order == 1,
          "Compare kha, U+0D15: 1");
  t.Check(k->Compare(in.get(), maltrans.get(), ka.get(), unicode.get(), &order) == S_OK && order == 0,
          "Compare ka, U+0D15: 0");
  t.Check(k->Compare(in.get(), tvrkbd.get(), in.get(), maltrans.get(), &order) == S_OK && order == -1,
          "Compare with TVRKBD: -1");
  // Earlier calls have stored their results in order, so it is set again to a value outside -1, 0
  // and 1 before the failing calls.
  order = 7;
  // Both names are invalid here, so the message shows which one is examined first.
  hr = k->Compare(in.get(), bad.get(), in.get(), latin.get(), &order);
  CheckErrorInfo(t, hr, L"UTF8 - Invalid data format.", "Compare: first name checked first");
  hr = k->Compare(in.get(), maltrans.get(), in.get(), latin.get(), &order);
  CheckErrorInfo(t, hr, L"LATIN - Invalid data format.", "Compare: second name");
  t.Check(order == 7, "Compare stores nothing after a failure");

  Bstr date(L"mon 1 jan pm");
  // The second argument gives the direction: 1 reads an English date, 0 writes one.
  hr = k->ConvertDate(date.get(), 1, r.out());
  CheckText(t, hr, r, L"ti~gkaL 1 janavari aparAhna", "ConvertDate from English");
  Bstr malayalam(L"ti~gkaL 1 janavari aparAhna");
  hr = k->ConvertDate(malayalam.get(), 0, r.out());
  CheckText(t, hr, r, L"MONDAY 1 JANUARY PM", "ConvertDate into English");

  // The other arguments are valid in these three calls, so the null result pointer alone has to
  // cause the error. It is reported as E_POINTER, not as E_FAIL with error information.
  t.Check(k->Convert(in.get(), maltrans.get(), maltrans.get(), nullptr) == E_POINTER, "Convert: null [out] pointer");
  t.Check(k->Compare(in.get(), maltrans.get(), in.get(), maltrans.get(), nullptr) == E_POINTER,
          "Compare: null [out] pointer");
  t.Check(k->ConvertDate(date.get(), 1, nullptr) == E_POINTER, "ConvertDate: null [out] pointer");
}

// A property set by one side is seen by the other: the object and the
// exported functions share the library's property store.
void CheckSharedProperties(Tally& t, Ikoriva50* k, const Exports& e) {
  // The order matters: the default is checked before anything is set, then the export changes it
  // and the object sees it, then the reverse. Ending on FALSE puts back the "#AB" digits that the
  // default gave.
  Bstr r;
  CheckText(t, Convert(k, L"12", L"MALTRANS", L"BRAILLE", r), r, L"#AB", "Bharati digits by default");
  t.Check(e.setProperty("TVR_KEY_NEMETH", "TRUE") == 1, "TvrSetProperty");
  CheckText(t, Convert(k, L"12", L"MALTRANS", L"BRAILLE", r), r, L"#12", "TvrSetProperty is seen by the object");
  Bstr key(L"TVR_KEY_NEMETH"), value(L"FALSE");
  t.Check(k->SetProperty(key.get(), value.get()) == S_OK, "SetProperty");
  char braille[16] = {};
  e.convert("12", "MALTRANS", braille, "BRAILLE", sizeof braille);
  t.Check(std::strcmp(braille, "#AB") == 0, "SetProperty is seen by TvrConvert");
}

// ---- IDispatch over the type library ----

void CheckDispatch(Tally& t, IDispatch* d) {
  UINT count = 0;
  t.Check(d->GetTypeInfoCount(&count) == S_OK && count == 1, "GetTypeInfoCount is 1");
  ITypeInfo* info = nullptr;
  t.Check(d->GetTypeInfo(0, 0, &info) == S_OK && info != nullptr, "GetTypeInfo(0)");
  if (info != nullptr) {
    TYPEATTR* attributes = nullptr;
    t.Check(info->GetTypeAttr(&attributes) == S_OK && IsEqualGUID(attributes->guid, IID_Ikoriva50),
            "the type information is Ikoriva50's");
    if (attributes != nullptr) info->ReleaseTypeAttr(attributes);
    info->Release();
  }
  // Index 0 is the only one when the count is 1. The non-null start shows that the failing call
  // clears the pointer.
  ITypeInfo* none = reinterpret_cast<ITypeInfo*>(1);
  t.Check(d->GetTypeInfo(1, 0, &none) == DISP_E_BADINDEX && none == nullptr, "GetTypeInfo(1) DISP_E_BADINDEX");

  const wchar_t* names[] = {L"Convert", L"Compare", L"ConvertDate", L"SetProperty"};
  for (int i = 0; i < 4; ++i) {
    LPOLESTR name = const_cast<LPOLESTR>(names[i]);
    DISPID id = 0;
    // Identifiers start at 2 and follow the order of the names, so ConvertDate at i = 2 has 4.
    // Late-bound clients may store these numbers, so they must not change.
    const bool ok = d->GetIDsOfNames(IID_NULL, &name, 1, 0, &id) == S_OK && id == 2 + i;
    char what[64];
    std::snprintf(what, sizeof what, "dispatch identifier of %ls is %d", names[i], 2 + i);
    t.Check(ok, what);
  }
  LPOLESTR lower = const_cast<LPOLESTR>(L"convertdate");
  DISPID id = 0;
  t.Check(d->GetIDsOfNames(IID_NULL, &lower, 1, 0, &id) == S_OK && id == 4, "names resolve without regard to case");
  LPOLESTR unknown = const_cast<LPOLESTR>(L"Translate");
  t.Check(d->GetIDsOfNames(IID_NULL, &unknown, 1, 0, &id) == DISP_E_UNKNOWNNAME, "unknown name");

  // Convert("ka", "MALTRANS", "UNICODE"): arguments last to first.
  VARIANT args[3];
  // VariantInit marks the elements empty; without it, VariantClear could act on leftover bytes.
  for (VARIANT& v : args) VariantInit(&v);
  V_VT(&args[2]) = VT_BSTR;
  V_BSTR(&args[2]) = SysAllocString(L"ka");
  V_VT(&args[1]) = VT_BSTR;
  V_BSTR(&args[1]) = SysAllocString(L"MALTRANS");
  V_VT(&args[0]) = VT_BSTR;
  V_BSTR(&args[0]) = SysAllocString(L"UNICODE");
  // Three positional arguments and no named ones. Convert's fourth parameter, the [out] string, is
  // not passed here: Invoke delivers it through result.
  DISPPARAMS parameters = {args, nullptr, 3, 0};
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO exception = {};
  UINT argumentError = 0;
  HRESULT hr = d->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &parameters, &result, &exception, &argumentError);
  t.Check(hr == S_OK && V_VT(&result) == VT_BSTR && std::wcscmp(V_BSTR(&result), kKa) == 0,
          "Invoke Convert gives U+0D15");
  // Frees the returned string and leaves the variant empty, so it can receive the next call's
  // result.
  VariantClear(&result);

  // A failure comes back as an exception with the error information.
  SysFreeString(V_BSTR(&args[1]));
  V_BSTR(&args[1]) = SysAllocString(L"utf8");
  hr = d->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &parameters, &result, &exception, &argumentError);
  const std::wstring expected = std::wstring(kProgId) + L":UTF8 - Invalid input format.";
  // Invoke replaces the method's own HRESULT with DISP_E_EXCEPTION; the original E_FAIL is carried
  // in scode.
  t.Check(hr == DISP_E_EXCEPTION && exception.scode == E_FAIL, "Invoke of a failing Convert: DISP_E_EXCEPTION, E_FAIL");
  t.Check(exception.bstrDescription != nullptr && expected == exception.bstrDescription,
          "Invoke of a failing Convert: description");
  t.Check(exception.bstrSource != nullptr && std::wcscmp(exception.bstrSource, kProgId) == 0,
          "Invoke of a failing Convert: source");
  // The caller owns the strings in EXCEPINFO. The structure was zeroed at the start, so any string
  // left unset is null, which SysFreeString accepts.
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrHelpFile);
  VariantClear(&result);
  for (VARIANT& v : args) VariantClear(&v);
}

// ---- the type library ----

std::wstring Documentation(ITypeInfo* info, MEMBERID id, std::wstring* help) {
  // Both strings belong to the caller, so they are copied before being freed. A missing string
  // becomes empty, and help may be null when it is not wanted.
  BSTR name = nullptr, doc = nullptr;
  info->GetDocumentation(id, &name, &doc, nullptr, nullptr);
  std::wstring out = name != nullptr ? name : L"";
  if (help != nullptr) *help = doc != nullptr ? doc : L"";
  SysFreeString(name);
  SysFreeString(doc);
  return out;
}

void CheckTypeLibrary(Tally& t) {
  ITypeLib* library = nullptr;
  // REGKIND_NONE reads the type library bound into the DLL without registering it, so the check
  // leaves the registry alone.
  if (LoadTypeLibEx(kDll.c_str(), REGKIND_NONE, &library) != S_OK) {
    t.Check(false, "LoadTypeLibEx of the DLL");
    return;
  }
  TLIBATTR* attributes = nullptr;
  library->GetLibAttr(&attributes);
  t.Check(attributes != nullptr && IsEqualGUID(attributes->guid, LIBID_Tvr_Koriva) && attributes->wMajorVerNum == 1 &&
              attributes->wMinorVerNum == 0,
          "type library LIBID_Tvr_Koriva 1.0");
  if (attributes != nullptr) library->ReleaseTLibAttr(attributes);
  BSTR name = nullptr, doc = nullptr;
  // Index -1 asks for the documentation of the library itself and not of one of its types.
  library->GetDocumentation(-1, &name, &doc, nullptr, nullptr);
  t.Check(name != nullptr && std::wcscmp(name, L"Tvr_Koriva") == 0, "type library named Tvr_Koriva");
  t.Check(doc != nullptr && std::wcscmp(doc, L"Tvr_Koriva 7.0 Type Library") == 0, "type library's help string");
  SysFreeString(name);
  SysFreeString(doc);

  ITypeInfo* coclass = nullptr;
  if (library->GetTypeInfoOfGuid(CLSID_koriva50, &coclass) == S_OK) {
    TYPEATTR* a = nullptr;
    coclass->GetTypeAttr(&a);
    // TYPEFLAG_FCANCREATE tells clients that they may create the class directly.
    t.Check(a != nullptr && a->typekind == TKIND_COCLASS && (a->wTypeFlags & TYPEFLAG_FCANCREATE) != 0,
            "koriva50 is a creatable coclass");
    if (a != nullptr) coclass->ReleaseTypeAttr(a);
    std::wstring help;
    t.Check(Documentation(coclass, MEMBERID_NIL, &help) == L"koriva50" && help == L"koriva50 Class",
            "coclass koriva50, \"koriva50 Class\"");
    coclass->Release();
  } else {
    t.Check(false, "coclass koriva50 in the type library");
  }

  ITypeInfo* dispatch = nullptr;
  ITypeInfo* vtable = nullptr;
  HREFTYPE vtableRef = 0;
  // For a dual interface, looking up the GUID yields the dispatch side; implemented type -1 leads
  // from there to the virtual table side, where slots and HRESULT returns are described. The steps
  // stop at the first failure, which can leave either pointer null, hence the tests before the
  // releases at the end.
  if (library->GetTypeInfoOfGuid(IID_Ikoriva50, &dispatch) != S_OK ||
      dispatch->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtableRef) != S_OK ||
      dispatch->GetRefTypeInfo(vtableRef, &vtable) != S_OK) {
    t.Check(false, "both sides of the dual interface Ikoriva50");
  } else {
    std::wstring help;
    t.Check(Documentation(dispatch, MEMBERID_NIL, &help) == L"Ikoriva50" && help == L"Ikoriva50 Interface",
            "interface Ikoriva50, \"Ikoriva50 Interface\"");
    TYPEATTR* a = nullptr;
    vtable->GetTypeAttr(&a);
    t.Check(a != nullptr && a->typekind == TKIND_INTERFACE &&
                (a->wTypeFlags & (TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION)) ==
                    (TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION) &&
                a->cFuncs == 4,
            "Ikoriva50 is a dual automation interface of four methods");
    if (a != nullptr) vtable->ReleaseTypeAttr(a);
    // The parameter counts include the [out] results, so Convert has four here although script
    // callers pass three.
    const struct {
      const wchar_t* name;
      MEMBERID id;
      SHORT parameters;
      const wchar_t* help;
    } methods[] = {
        {L"Convert", 2, 4, L"method Convert"},
        {L"Compare", 3, 5, L"method Compare"},
        {L"ConvertDate", 4, 3, L"method ConvertDate"},
        {L"SetProperty", 5, 2, L"method SetProperty"},
    };
    for (UINT i = 0; i < 4; ++i) {
      FUNCDESC* f = nullptr;
      // ok guards the tests that follow, so f is read only after a successful call. Convert, at i
      // = 0, must sit at offset 7 * sizeof(void*), which is 28 in a 32-bit process and 56 in a
      // 64-bit one.
      bool ok = vtable->GetFuncDesc(i, &f) == S_OK;
      // The methods follow IDispatch's seven slots, in this order.
      ok = ok && f->memid == methods[i].id && f->cParams == methods[i].parameters &&
           f->oVft == static_cast<SHORT>((7 + i) * sizeof(void*)) && f->elemdescFunc.tdesc.vt == VT_HRESULT;
      if (f != nullptr) vtable->ReleaseFuncDesc(f);
      ok = ok && Documentation(vtable, methods[i].id, &help) == methods[i].name && help == methods[i].help;
      char what[64];
      std::snprintf(what, sizeof what, "method %ls: slot, identifier, help string", methods[i].name);
      t.Check(ok, what);
    }
  }
  if (vtable != nullptr) vtable->Release();
  if (dispatch != nullptr) dispatch->Release();
  library->Release();
}

// ---- aggregation ----

// An outer object that exposes everything of the inner one.
class Outer final : public IUnknown {
 public:
  // Starts at 1 for the stack variable's own hold, so the checks can expect exactly 1 whenever no
  // inner interface is out.
  LONG references = 1;
  // The inner object's own IUnknown, the one pointer whose references count on the inner object
  // and not on this one.
  IUnknown* inner = nullptr;

  // Only IUnknown is answered here, which gives the aggregate one identity. Other requests go to
  // the inner object, whose interfaces then count their references on this outer one. Before inner
  // is set, they are refused.
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown)) {
      *out = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    if (inner != nullptr) return inner->QueryInterface(iid, out);
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++references); }
  // Deletes nothing at zero, because the object lives on the stack of CheckAggregation.
  STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--references); }
};

// Follows the aggregation contract in order: creation, identity, delegated counting, use, then
// release. The interface pointer must go before the inner IUnknown, because it points into the
// inner object.
void CheckAggregation(Tally& t, const Exports& e) {
  Outer outer;
  void* p = reinterpret_cast<void*>(1);
  t.Check(CoCreateInstance(CLSID_koriva50, &outer, CLSCTX_INPROC_SERVER, IID_Ikoriva50, &p) ==
                  CLASS_E_NOAGGREGATION &&
              p == nullptr,
          "aggregation asking for an interface other than IUnknown: CLASS_E_NOAGGREGATION");
  const HRESULT hr = CoCreateInstance(CLSID_koriva50, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                      reinterpret_cast<void**>(&outer.inner));
  t.Check(hr == S_OK && outer.inner != nullptr, "created inside an aggregate");
  if (outer.inner == nullptr) return;
  // The inner object keeps its pointer to the outer one without AddRef. A counted reference would
  // form a cycle, and neither object could ever end.
  t.Check(outer.references == 1, "the inner object holds no counted reference on the outer one");
  t.Check(e.canUnloadNow() == S_FALSE, "DllCanUnloadNow S_FALSE while an aggregated object lives");

  IUnknown* own = nullptr;
  outer.inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&own));
  // This IUnknown does not delegate. If it answered with the outer object, the outer object could
  // not control the inner one's lifetime.
  t.Check(own == outer.inner, "the inner IUnknown answers IUnknown with itself");
  if (own != nullptr) own->Release();

  Ikoriva50* k = nullptr;
  t.Check(outer.QueryInterface(IID_Ikoriva50, reinterpret_cast<void**>(&k)) == S_OK && k != nullptr,
          "the aggregate answers Ikoriva50");
  if (k == nullptr) return;
  // The count rises from 1 to 2 because the inner object forwards AddRef to its outer object when
  // it hands out the interface.
  t.Check(outer.references == 2, "AddRef on an inner interface counts on the outer object");
  IUnknown* identity = nullptr;
  k->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
  t.Check(identity == &outer, "an inner interface answers IUnknown with the outer object");
  if (identity != nullptr) identity->Release();
  ISupportErrorInfo* support = nullptr;
  t.Check(k->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)) == S_OK && support != nullptr,
          "an inner interface's QueryInterface goes through the outer object");
  if (support != nullptr) support->Release();
  Bstr r;
  CheckText(t, Convert(k, L"ka", L"MALTRANS", L"UNICODE", r), r, kKa, "Convert on the aggregated object");
  CheckDispatch(t, k);
  k->Release();
  t.Check(outer.references == 1, "references on inner interfaces released to the outer object");

  // Returning 0 shows that the reference from creation was the last one, so the queries made above
  // left nothing behind.
  t.Check(outer.inner->Release() == 0, "the aggregated object ends with the outer object's release");
  outer.inner = nullptr;
  t.Check(e.canUnloadNow() == S_OK, "DllCanUnloadNow S_OK once the aggregated object is gone");
}

// ---- the class factory and DllCanUnloadNow ----

void CheckClassObject(Tally& t, const Exports& e) {
  IClassFactory* factory = nullptr;
  t.Check(e.getClassObject(CLSID_koriva50, IID_IClassFactory, reinterpret_cast<void**>(&factory)) == S_OK &&
              factory != nullptr,
          "DllGetClassObject gives the class factory");
  if (factory == nullptr) return;
  // Receives an IUnknown pointer, which is used only for comparing addresses and for Release.
  IClassFactory* again = nullptr;
  e.getClassObject(CLSID_koriva50, IID_IUnknown, reinterpret_cast<void**>(&again));
  t.Check(static_cast<void*>(again) == static_cast<void*>(factory), "one factory for the process");
  if (again != nullptr) again->Release();
  t.Check(e.canUnloadNow() == S_FALSE, "DllCanUnloadNow S_FALSE while the factory is held");

  Ikoriva50* k = nullptr;
  t.Check(factory->CreateInstance(nullptr, IID_Ikoriva50, reinterpret_cast<void**>(&k)) == S_OK && k != nullptr,
          "CreateInstance");
  void* p = reinterpret_cast<void*>(1);
  // The p test shows that nothing is handed out on failure. An object left over from this call
  // would also make the later S_OK check fail.
  t.Check(factory->CreateInstance(nullptr, IID_IPersist, &p) == E_NOINTERFACE && p == nullptr,
          "CreateInstance for an interface not in the map");
  factory->Release();
  t.Check(e.canUnloadNow() == S_FALSE, "DllCanUnloadNow S_FALSE while an object lives");
  if (k != nullptr) {
    // A second reference through another interface keeps the object alive after k is released, so
    // the DLL must stay in use until that one goes too.
    IUnknown* second = nullptr;
    k->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&second));
    k->Release();
    t.Check(e.canUnloadNow() == S_FALSE, "DllCanUnloadNow S_FALSE before the last release");
    if (second != nullptr) second->Release();
  }
  t.Check(e.canUnloadNow() == S_OK, "DllCanUnloadNow S_OK after the last release");

  e.getClassObject(CLSID_koriva50, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (factory != nullptr) {
    // The lock has to hold by itself, so the factory pointer is released before the check.
    // Unlocking then goes through a newly fetched pointer.
    factory->LockServer(TRUE);
    factory->Release();
    t.Check(e.canUnloadNow() == S_FALSE, "DllCanUnloadNow S_FALSE under a server lock");
    e.getClassObject(CLSID_koriva50, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    // Balances the lock above; otherwise DllCanUnloadNow would keep answering S_FALSE to the end
    // of the program.
    factory->LockServer(FALSE);
    factory->Release();
    t.Check(e.canUnloadNow() == S_OK, "DllCanUnloadNow S_OK once the lock is released");
  }

  p = reinterpret_cast<void*>(1);
  // An interface identifier is passed as the class, a GUID that names no class of this DLL.
  t.Check(e.getClassObject(IID_Ikoriva50, IID_IClassFactory, &p) == CLASS_E_CLASSNOTAVAILABLE && p == nullptr,
          "DllGetClassObject for another class: CLASS_E_CLASSNOTAVAILABLE");
  p = reinterpret_cast<void*>(1);
  t.Check(e.getClassObject(CLSID_koriva50, IID_IPersist, &p) == E_NOINTERFACE && p == nullptr,
          "DllGetClassObject for an interface a factory lacks");
}

// ---- memory running out ----

// A UNICODE text of `units` units, or null.
BSTR LongText(UINT units) {
  // With a null source the units are allocated but not set, so they are filled here;
  // SysAllocStringLen adds the terminator itself. The caller frees the result.
  BSTR s = SysAllocStringLen(nullptr, units);
  if (s != nullptr) std::wmemset(s, L'a', units);
  return s;
}

void CheckOutOfMemory(Tally& t, Ikoriva50* k, UINT units, const char* what) {
  BSTR text = LongText(units);
  // If the test's own text cannot be allocated, nothing can be said about the object, so the case
  // is skipped and not counted as a failure.
  if (text == nullptr) {
    std::printf("  (%s: no memory for the test text; skipped)\n", what);
    return;
  }
  Bstr unicode(L"UNICODE"), maltrans(L"MALTRANS");
  BSTR untouched = reinterpret_cast<BSTR>(static_cast<uintptr_t>(0x1234));
  BSTR out = untouched;
  const HRESULT hr = k->Convert(text, unicode.get(), maltrans.get(), &out);
  // The large text is freed at once, which gives its memory back before the error checks and the
  // closing conversion. SysFreeString leaves the thread's error information in place.
  SysFreeString(text);
  CheckErrorInfo(t, hr, L"Out of memory.", what);
  t.Check(out == untouched, "nothing stored when memory runs out");
  // A small conversion on the same object must still succeed, so a failed growth may not leave its
  // buffers unusable.
  Bstr r;
  CheckText(t, Convert(k, L"ka", L"MALTRANS", L"UNICODE", r), r, kKa, "the object works after running out of memory");
}

}  // namespace

// Loads the DLL, then runs the checks in an order that matters: the unload answers are taken at
// points where the live objects are known, and the memory tests come last. Results are gathered in
// the Tally and returned through Finish.
int wmain() {
  Tally t;
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    t.Check(false, "CoInitializeEx");
    return t.Finish();
  }
  Exports e;
  // This load keeps the module mapped until FreeLibrary, so the export pointers stay valid even if
  // COM lets go of its own reference.
  e.dll = LoadLibraryW(kDll.c_str());
  e.canUnloadNow = Find<CanUnloadFunction>(e.dll, "DllCanUnloadNow");
  e.getClassObject = Find<GetClassObjectFunction>(e.dll, "DllGetClassObject");
  e.setProperty = Find<SetPropertyFunction>(e.dll, "TvrSetProperty");
  e.convert = Find<ConvertFunction>(e.dll, "TvrConvert");
  // The later checks call through these pointers without testing them again, so the program stops
  // here if one is missing.
  if (e.canUnloadNow == nullptr || e.getClassObject == nullptr || e.setProperty == nullptr || e.convert == nullptr) {
    t.Check(false, "tvr_koriva.dll and its exports");
    return t.Finish();
  }
  // Gives the baseline: with nothing created, the DLL must report itself as free, or the later
  // S_OK checks would mean nothing.
  t.Check(e.canUnloadNow() == S_OK, "DllCanUnloadNow S_OK before any object");

  Ikoriva50* k = Create();
  t.Check(k != nullptr, "CoCreateInstance of koriva50");
  if (k == nullptr) return t.Finish();
  HMODULE owner = nullptr;
  // The first word of a COM object is its virtual table pointer, and that table lies inside the
  // DLL's image, so its address identifies the module. The unchanged reference count means that no
  // matching FreeLibrary is needed.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     *reinterpret_cast<LPCWSTR*>(k), &owner);
  t.Check(owner == e.dll, "COM created the object from the DLL beside the program");
  t.Check(e.canUnloadNow() == S_FALSE, "DllCanUnloadNow S_FALSE while an object lives");

  CheckQueryInterface(t, k);
  CheckMethods(t, k);
  CheckSharedProperties(t, k, e);
  CheckDispatch(t, k);
  k->Release();
  // Also serves as a leak check on the four functions above: one interface they failed to release
  // would give S_FALSE.
  t.Check(e.canUnloadNow() == S_OK, "DllCanUnloadNow S_OK after the last release");

  // The type information was let go with that answer; a new object loads
  // it again.
  k = Create();
  if (k != nullptr) {
    CheckDispatch(t, k);
    k->Release();
  }
  CheckTypeLibrary(t);
  CheckApartmentThreads(t);
  CheckAggregation(t, e);
  CheckClassObject(t, e);

  // Last, as they take much memory.  A text too long for any result buffer
  // (20 bytes per unit and 4096 more pass 2^31): the object's buffer cannot
  // grow.
  k = Create();
  if (k != nullptr) {
    // At 20 bytes per unit this length alone needs 2,147,484,000 bytes, just above 2^31 =
    // 2,147,483,648.
    CheckOutOfMemory(t, k, 107374200, "object buffer cannot grow");
    k->Release();
  }
  // In a 32-bit process, a text whose result buffer fits but whose three
  // work buffers of the same size do not: the shared workspace cannot grow.
  if (sizeof(void*) == 4 && (k = Create()) != nullptr) {
    // One buffer takes 28,000,000 * 20 + 4096 = 560,004,096 bytes. The result buffer and three
    // work buffers together come to 2,240,016,384 bytes, more than 2 GiB.
    CheckOutOfMemory(t, k, 28000000, "shared workspace cannot grow");
    k->Release();
  }
  t.Check(e.canUnloadNow() == S_OK, "DllCanUnloadNow S_OK at the end");

  // Gives back only the program's own load, after which the pointers in e must not be used.
  // CoUninitialize then lets COM drop what it still holds.
  FreeLibrary(e.dll);
  CoUninitialize();
  return t.Finish();
}
