// Registration of tvr_koriva.dll with regsvr32, checked in the registry.
//
//   com_register_test.exe register     resources of the DLL; regsvr32; every
//                                      key and value of the class and its
//                                      ProgIDs, and nothing more; stale
//                                      entries planted and regsvr32 again:
//                                      one clean set remains
//   com_register_test.exe unregister   regsvr32 /u: the class and ProgID keys
//                                      are gone, the CLSID key remains
//
// Runs the regsvr32 of its own bitness on the DLL beside it, and reads the
// registry in its own view (a 32-bit class lands in the 32-bit view).  The
// ProgID and type library keys are shared by both views: register and test
// one bitness at a time.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "tvr_koriva_h.h"
#include "win32_check.h"

namespace {

using tvr_win32_test::ExeDirectory;
using tvr_win32_test::Tally;

// The braced form takes 38 characters and a terminator, 39 in all, so the buffer of 40 is enough
// for any GUID. The braces are part of the result, which goes unchanged into key paths and is
// compared with registry data.
std::wstring GuidText(REFGUID guid) {
  wchar_t text[40];
  StringFromGUID2(guid, text, 40);
  return text;
}

// For messages only: each unit from 0x80 up becomes '?', so two different names can print alike.
// Comparisons are made on the wide strings.
std::string Narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// Ordinal, so the user's locale has no say in the result. The lengths of -1 make both strings end
// at their first null.
bool EqualIgnoreCase(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// These are initialised in the order written: kClassKey is built from kClass and must stay below
// it. The file name is appended without a separator, so ExeDirectory() has to end in one.
const std::wstring kDll = ExeDirectory() + L"tvr_koriva.dll";
const std::wstring kClass = GuidText(CLSID_koriva50);
const std::wstring kLibrary = GuidText(LIBID_Tvr_Koriva);
const std::wstring kInterface = GuidText(IID_Ikoriva50);
const std::wstring kClassKey = L"CLSID\\" + kClass;

// Runs regsvr32 with `arguments` and returns its exit code.
DWORD RunRegsvr32(const std::wstring& arguments) {
  // In a 32-bit process on 64-bit Windows this still names System32, and file system redirection
  // leads the start to the 32-bit regsvr32. That is how the tool's bitness follows that of the
  // test.
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(system) + L"\\regsvr32.exe\" " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
  // constant. The program's path is quoted within the line because no separate application name is
  // passed.
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return 0xFFFFFFFF;
  // After two minutes the wait gives up. The exit code then reads STILL_ACTIVE (259), which the
  // callers, testing for 0, count as a failure just like the 0xFFFFFFFF of a failed start.
  WaitForSingleObject(process.hProcess, 120000);
  DWORD code = 0xFFFFFFFF;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

// With `view` 0 the process's own registry view is read; CheckOwnView passes a KEY_WOW64 flag to
// look into the other one. Any failure to open counts as absent, not just a missing key.
bool KeyExists(const std::wstring& path, REGSAM view = 0) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The REG_SZ value `name` (nullptr: the default value) of HKCR\path; false
// when the key or the value is missing or is not a string.
bool ReadString(const std::wstring& path, const wchar_t* name, std::wstring& out) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  wchar_t data[1024];
  // One unit is held back because registry strings may be stored without a terminator. At most
  // 2046 bytes arrive, so the null goes to index 1023 at the latest. When the data has its own
  // terminator the added one lands behind it and changes nothing. A longer value fails the query
  // and the function returns false.
  DWORD type = 0, bytes = sizeof data - sizeof(wchar_t);
  const LONG rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &bytes);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return false;
  data[bytes / sizeof(wchar_t)] = 0;
  out = data;
  return true;
}

struct Value {
  std::wstring name;  // empty: the default value
  std::wstring data;
};

// Both lists are complete, not minimal: CheckKey compares their sizes with what it counts in the
// registry, so a missing entry fails as surely as an extra one. The path is relative to
// HKEY_CLASSES_ROOT.
struct ExpectedKey {
  std::wstring path;
  std::vector<Value> values;
  std::vector<std::wstring> subkeys;
};

// The registry table of the class: every key with exactly these values and
// subkeys.
std::vector<ExpectedKey> RegistryTable() {
  // CheckKey looks one level deep, so a key below another appears twice here: in its parent's list
  // of subkeys and as a row of its own. A new key needs both entries. The row for Programmable has
  // two empty lists, which demands a key with no values and no subkeys.
  return {
      {L"Tvr_Koriva.koriva50.1", {{L"", L"koriva50 Class"}}, {L"CLSID"}},
      {L"Tvr_Koriva.koriva50.1\\CLSID", {{L"", kClass}}, {}},
      {L"Tvr_Koriva.koriva50", {{L"", L"koriva50 Class"}}, {L"CLSID", L"CurVer"}},
      {L"Tvr_Koriva.koriva50\\CLSID", {{L"", kClass}}, {}},
      {L"Tvr_Koriva.koriva50\\CurVer", {{L"", L"Tvr_Koriva.koriva50.1"}}, {}},
      {kClassKey,
       {{L"", L"koriva50 Class"}},
       {L"ProgID", L"VersionIndependentProgID", L"Programmable", L"InprocServer32", L"TypeLib"}},
      {kClassKey + L"\\ProgID", {{L"", L"Tvr_Koriva.koriva50.1"}}, {}},
      {kClassKey + L"\\VersionIndependentProgID", {{L"", L"Tvr_Koriva.koriva50"}}, {}},
      {kClassKey + L"\\Programmable", {}, {}},
      {kClassKey + L"\\InprocServer32", {{L"", kDll}, {L"ThreadingModel", L"Apartment"}}, {}},
      {kClassKey + L"\\TypeLib", {{L"", kLibrary}}, {}},
  };
}

// Checks that HKCR\path holds exactly the expected values (all REG_SZ) and
// subkeys.  The module path is compared without regard to case.
void CheckKey(Tally& t, const ExpectedKey& expected) {
  const std::string where = Narrow(expected.path);
  HKEY key = nullptr;
  // A key that cannot be opened costs one failed check, and the two checks on its contents are
  // left out.
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, expected.path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    t.Check(false, ("key exists: " + where).c_str());
    return;
  }
  bool valuesOk = true;
  DWORD count = 0;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    wchar_t data[1024];
    // Both lengths go in as capacities and come back as actual sizes, so they are set afresh for
    // each value.
    DWORD nameLength = 256, type = 0, bytes = sizeof data - sizeof(wchar_t);
    const LONG rc = RegEnumValueW(key, i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data), &bytes);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ++count;
    data[bytes / sizeof(wchar_t)] = 0;
    bool found = false;
    for (const Value& v : expected.values) {
      if (EqualIgnoreCase(v.name, name)) {
        // Default values are compared without regard to case, which the module path needs, and
        // named values exactly: ThreadingModel must read "Apartment" to the letter. The default
        // value is enumerated under an empty name and so meets the table's empty name.
        found = rc == ERROR_SUCCESS && type == REG_SZ && (v.name.empty() ? EqualIgnoreCase(v.data, data) : v.data == data);
        if (!found) std::printf("  %s: value '%s' is '%s'\n", where.c_str(), Narrow(name).c_str(), Narrow(data).c_str());
      }
    }
    if (!found) {
      valuesOk = false;
      std::printf("  %s: value '%s' not as expected\n", where.c_str(), Narrow(name).c_str());
    }
  }
  // The loop finds wrong and unknown values but cannot see one that is absent; the count does
  // that. Names within a key are unique, so equal counts with no mismatch mean that each expected
  // value was met once.
  t.Check(valuesOk && count == expected.values.size(), ("values exactly as in the table: " + where).c_str());

  bool subkeysOk = true;
  count = 0;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    DWORD nameLength = 256;
    if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    ++count;
    bool found = false;
    for (const std::wstring& s : expected.subkeys) found = found || EqualIgnoreCase(s, name);
    if (!found) {
      subkeysOk = false;
      std::printf("  %s: subkey '%s' not in the table\n", where.c_str(), Narrow(name).c_str());
    }
  }
  t.Check(subkeysOk && count == expected.subkeys.size(), ("subkeys exactly as in the table: " + where).c_str());
  RegCloseKey(key);
}

// Unlike CheckKey this looks at a single value and ignores whatever else the key holds, which
// suits keys written by the system's type library registration. For a missing value `data` stays
// empty and the message shows ''.
void CheckStringValue(Tally& t, const std::wstring& path, const wchar_t* name, const std::wstring& expected,
                      bool ignoreCase, const char* what) {
  std::wstring data;
  const bool ok = ReadString(path, name, data) && (ignoreCase ? EqualIgnoreCase(data, expected) : data == expected);
  t.Check(ok, what);
  if (!ok) std::printf("  HKCR\\%s: '%s'\n", Narrow(path).c_str(), Narrow(data).c_str());
}

// What the system's type library registration adds: the library's location
// and the interface with the automation marshaller.
void CheckTypeLibraryRegistered(Tally& t) {
  // The key carries the library's version, 1.0; the 7.0 below is only text within the help string.
  // Under the version come the locale, 0 for neutral, and the platform, which depends on the
  // bitness of this program.
  const std::wstring version = L"TypeLib\\" + kLibrary + L"\\1.0";
  const wchar_t* platform = sizeof(void*) == 8 ? L"\\0\\win64" : L"\\0\\win32";
  CheckStringValue(t, version, nullptr, L"Tvr_Koriva 7.0 Type Library", false, "type library's help string");
  CheckStringValue(t, version + platform, nullptr, kDll, true, "type library's location is the DLL");
  const std::wstring iface = L"Interface\\" + kInterface;
  CheckStringValue(t, iface, nullptr, L"Ikoriva50", false, "interface registered by name");
  CheckStringValue(t, iface + L"\\TypeLib", nullptr, kLibrary, false, "interface's type library");
  CheckStringValue(t, iface + L"\\ProxyStubClsid32", nullptr, L"{00020424-0000-0000-C000-000000000046}", false,
                   "interface marshalled by OLE Automation");
}

// The class key of one bitness is only in that bitness's view.
void CheckOwnView(Tally& t) {
  // The flag names the opposite view explicitly, so a class left registered by a test of the other
  // bitness makes the second check fail.
  const REGSAM other = sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
  t.Check(KeyExists(kClassKey, 0), "class key in the view of the DLL's bitness");
  t.Check(!KeyExists(kClassKey, other), "class key not in the other bitness's view");
}

// Runs unchanged after the first and after the second registration, so the second pass accepts
// only the state that the first one did.
void CheckRegistered(Tally& t) {
  for (const ExpectedKey& key : RegistryTable()) CheckKey(t, key);
  CheckTypeLibraryRegistered(t);
  CheckOwnView(t);
}

// Creates the key, with any missing parents, or opens it if it is there. The size is in bytes and
// includes the terminator: L"Both" is stored as (4 + 1) * 2 = 10 bytes.
bool SetString(const std::wstring& path, const wchar_t* name, const wchar_t* data) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const LONG rc = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                                 static_cast<DWORD>((std::wcslen(data) + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

// Entries that a second registration must clear away or put right.
bool PlantStaleEntries() {
  // Each entry spoils a different row or list of the table: an extra subkey and an extra value of
  // the class key, a subkey one level further down, a changed named value and a changed default
  // value. The chain stops at the first write that fails.
  return SetString(kClassKey + L"\\Stale", nullptr, L"stale") && SetString(kClassKey, L"Stale", L"stale") &&
         SetString(kClassKey + L"\\Programmable\\Stale", nullptr, L"stale") &&
         SetString(kClassKey + L"\\InprocServer32", L"ThreadingModel", L"Both") &&
         SetString(L"Tvr_Koriva.koriva50.1\\CLSID", nullptr, L"{00000000-0000-0000-0000-000000000000}");
}

// ---- resources of the DLL ----

// String `id` of the DLL's string table: block id / 16 + 1 holds 16
// counted strings.
std::wstring LoadResourceString(HMODULE dll, UINT id) {
  // Example: string 100 is in block 100 / 16 + 1 = 7, at position 100 % 16 = 4, so four strings
  // are stepped over.
  const HRSRC found = FindResourceW(dll, MAKEINTRESOURCEW(id / 16 + 1), MAKEINTRESOURCEW(6));  // RT_STRING
  if (found == nullptr) return L"";
  const wchar_t* p = static_cast<const wchar_t*>(LockResource(LoadResource(dll, found)));
  // Each string is a length unit followed by that many characters, with no terminator. An unused
  // position is a single 0, and the step over it is one unit.
  for (UINT i = 0; i < id % 16; ++i) p += 1 + *p;
  return std::wstring(p + 1, *p);
}

void CheckResources(Tally& t) {
  // As a data file the DLL is mapped without running its DllMain or loading its imports, so its
  // resources can be examined before anything is registered.
  const HMODULE dll = LoadLibraryExW(kDll.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  t.Check(dll != nullptr, "DLL loads as a data file");
  if (dll == nullptr) return;
  t.Check(FindResourceW(dll, MAKEINTRESOURCEW(102), L"REGISTRY") != nullptr, "resource REGISTRY 102");
  t.Check(FindResourceW(dll, MAKEINTRESOURCEW(1), L"TYPELIB") != nullptr, "resource TYPELIB 1");
  t.Check(LoadResourceString(dll, 100) == L"tvr_koriva", "string 100 is the module's name");
  FreeLibrary(dll);

  // The version functions, found at run time: no import beyond the system
  // DLLs that every program here uses.
  const HMODULE version = LoadLibraryW(L"version.dll");
  using SizeFunction = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
  using InfoFunction = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
  using QueryFunction = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
  const auto size = reinterpret_cast<SizeFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(version, "GetFileVersionInfoSizeW")));
  const auto info =
      reinterpret_cast<InfoFunction>(reinterpret_cast<void (*)()>(GetProcAddress(version, "GetFileVersionInfoW")));
  const auto query =
      reinterpret_cast<QueryFunction>(reinterpret_cast<void (*)()>(GetProcAddress(version, "VerQueryValueW")));
  if (size == nullptr || info == nullptr || query == nullptr) {
    t.Check(false, "version.dll functions");
    return;
  }
  // A size of 0 means failure and gives an empty block. The check below then fails without calling
  // `info`, and the function returns before anything is queried.
  std::vector<BYTE> block(size(kDll.c_str(), nullptr));
  t.Check(!block.empty() && info(kDll.c_str(), 0, static_cast<DWORD>(block.size()), block.data()),
          "version information");
  if (block.empty()) return;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // Each half packs two numbers of 16 bits: 0x00010000 is 1.0 and 0x00000001 is 0.1, together
  // 1.0.0.1. The query returns a pointer into `block`, not a copy, so the block must outlive
  // `fixed` and the texts below.
  t.Check(query(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed != nullptr &&
              fixed->dwFileVersionMS == 0x00010000 && fixed->dwFileVersionLS == 0x00000001 &&
              fixed->dwProductVersionMS == 0x00010000 && fixed->dwProductVersionLS == 0x00000001,
          "file and product version 1.0.0.1");
  const struct {
    const wchar_t* name;
    const wchar_t* expected;
  } strings[] = {
      {L"FileDescription", L"tvr_koriva Module"},
      {L"Comments", L"Malayalam Plugin"},
      {L"InternalName", L"tvr_koriva"},
      {L"FileVersion", L"1.0.0.1"},
      {L"ProductVersion", L"1.0.0.1"},
  };
  for (const auto& s : strings) {
    // The texts are sought in this one string table only; under any other language and code page
    // all five would count as missing.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + s.name;
    wchar_t* text = nullptr;
    const bool ok = query(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &length) && text != nullptr &&
                    std::wcscmp(text, s.expected) == 0;
    t.Check(ok, ("version string " + Narrow(s.name)).c_str());
  }
}

// Needs a registry without the class and leaves the class registered at the end, for a later
// `unregister` run to remove. A failed check does not stop the sequence.
int Register() {
  Tally t;
  CheckResources(t);
  t.Check(!KeyExists(kClassKey) && !KeyExists(L"Tvr_Koriva.koriva50"), "nothing registered before");
  t.Check(RunRegsvr32(L"/s \"" + kDll + L"\"") == 0, "regsvr32 succeeds");
  CheckRegistered(t);

  t.Check(PlantStaleEntries(), "stale entries planted");
  t.Check(RunRegsvr32(L"/s \"" + kDll + L"\"") == 0, "regsvr32 a second time succeeds");
  CheckRegistered(t);
  return t.Finish();
}

// These checks look at the state after removal only, so they prove something only if `register`
// ran before.
int Unregister() {
  Tally t;
  t.Check(RunRegsvr32(L"/u /s \"" + kDll + L"\"") == 0, "regsvr32 /u succeeds");
  t.Check(!KeyExists(kClassKey), "class key removed");
  t.Check(!KeyExists(L"Tvr_Koriva.koriva50"), "ProgID Tvr_Koriva.koriva50 removed");
  t.Check(!KeyExists(L"Tvr_Koriva.koriva50.1"), "ProgID Tvr_Koriva.koriva50.1 removed");
  // CLSID is the parent of every COM class on the system, so removal must stop at the class's own
  // key.
  t.Check(KeyExists(L"CLSID"), "CLSID key kept");
  const wchar_t* platform = sizeof(void*) == 8 ? L"\\1.0\\0\\win64" : L"\\1.0\\0\\win32";
  // Only this bitness's platform key is tested, as the keys above it are shared with a
  // registration of the other bitness.
  t.Check(!KeyExists(L"TypeLib\\" + kLibrary + platform), "type library unregistered");
  return t.Finish();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wcscmp(argv[1], L"register") == 0) return Register();
  if (argc == 2 && std::wcscmp(argv[1], L"unregister") == 0) return Unregister();
  std::printf("usage: com_register_test.exe register|unregister\n");
  return 2;
}
