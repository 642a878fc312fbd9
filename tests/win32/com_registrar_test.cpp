// The registrar (platform/com/com_registrar.h) on scripts of its own under
// HKCR\TvrKorivaRegistrarTest: syntax errors change nothing, variables and
// quotes are replaced after tokenising, ForceRemove rewrites a key whole,
// and removal keeps NoRemove keys and keys that hold entries of others.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "platform/com/com_registrar.h"
#include "win32_check.h"

namespace {

using tvr::com::kRegistryScriptError;
using tvr::com::RunRegistryScript;
using tvr::com::ScriptVariable;
using tvr_win32_test::Tally;

// The scripts below spell this name out, so a change here has to be made in each of them too.
const wchar_t kRoot[] = L"TvrKorivaRegistrarTest";
// A module path with what a script could not hold literally.
const wchar_t kModule[] = L"C:\\dir with 'quote' } and %\\x.dll";
// The name stands without the percent signs that surround it in a script. Run passes the count as
// a literal 1, which must grow with this array.
const ScriptVariable kVariables[] = {{L"MODULE", kModule}};

// The length excludes the terminator. `registering` chooses between writing the script's entries
// and removing them, so one script serves both directions.
HRESULT Run(const wchar_t* script, bool registering) {
  return RunRegistryScript(script, std::wcslen(script), kVariables, 1, registering);
}

// An empty `sub` gives the test's root key itself, without a trailing backslash; "Plain" gives
// TvrKorivaRegistrarTest\Plain.
std::wstring Path(const wchar_t* sub) { return std::wstring(kRoot) + (sub[0] != 0 ? L"\\" : L"") + sub; }

bool Exists(const wchar_t* sub) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, Path(sub).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The string value `name` (nullptr: default) of a key, or "(none)".
std::wstring Read(const wchar_t* sub, const wchar_t* name) {
  // RegGetValueW terminates the string itself and refuses other types, so the buffer can be
  // returned as it is. "(none)" covers a missing key, a missing value, another type and a string
  // too long for the buffer.
  wchar_t data[512];
  DWORD bytes = sizeof data;
  if (RegGetValueW(HKEY_CLASSES_ROOT, Path(sub).c_str(), name, RRF_RT_REG_SZ, nullptr, data, &bytes) != ERROR_SUCCESS)
    return L"(none)";
  return data;
}

void Write(const wchar_t* sub, const wchar_t* name, const wchar_t* data) {
  RegSetKeyValueW(HKEY_CLASSES_ROOT, Path(sub).c_str(), name, REG_SZ, data,
                  static_cast<DWORD>((std::wcslen(data) + 1) * sizeof(wchar_t)));
}

void CheckValue(Tally& t, const wchar_t* sub, const wchar_t* name, const std::wstring& expected, const char* what) {
  const std::wstring got = Read(sub, name);
  t.Check(got == expected, what);
  if (got != expected) std::printf("  got '%ls', expected '%ls'\n", got.c_str(), expected.c_str());
}

void CheckSyntaxErrors(Tally& t) {
  // The last script opens with a complete, valid part and breaks off afterwards. It leaves no key
  // only if the whole text is checked before the first write.
  const wchar_t* scripts[] = {
      L"HKCR { TvrKorivaRegistrarTest = s 'x'",
      L"HKCR { TvrKorivaRegistrarTest = s 'unterminated }",
      L"HKCR { TvrKorivaRegistrarTest = 'no type' }",
      L"HKCR { TvrKorivaRegistrarTest = s }",
      L"HKCU { TvrKorivaRegistrarTest }",
      L"HKCR { TvrKorivaRegistrarTest = s '%UNKNOWN%' }",
      L"HKCR { TvrKorivaRegistrarTest = s '50% off' }",
      L"HKCR { NoRemove ForceRemove TvrKorivaRegistrarTest }",
      L"HKCR { TvrKorivaRegistrarTest { val = s 'x' } }",
      L"HKCR { TvrKorivaRegistrarTest\\Sub }",
      L"HKCR { TvrKorivaRegistrarTest = s 'first part good' } HKCR {",
  };
  char what[160];
  for (const wchar_t* script : scripts) {
    const HRESULT hr = Run(script, true);
    std::snprintf(what, sizeof what, "syntax error, nothing written: %ls", script);
    // The root key must be absent before the first script, which the deletion in wmain ensures. A
    // key written by one script would also fail the scripts after it.
    t.Check(hr == kRegistryScriptError && !Exists(L""), what);
  }
}

// Plain's value becomes it's C:\dir with 'quote' } and %\x.dll. The quotes, brace and percent sign
// of the path would upset the syntax if they were put in before the text is split into tokens.
const wchar_t kScript[] =
    L"HKCR\r\n"
    L"{\r\n"
    L"\tNoRemove TvrKorivaRegistrarTest\r\n"
    L"\t{\r\n"
    L"\t\tPlain = s 'it''s %MODULE%'\r\n"
    L"\t\t{\r\n"
    L"\t\t\tval Named = s '100%%'\r\n"
    L"\t\t\tInner = s bare\r\n"
    L"\t\t}\r\n"
    L"\t\tforceremove Forced = s 'forced'\r\n"
    L"\t\t{\r\n"
    L"\t\t\tChild\r\n"
    L"\t\t}\r\n"
    L"\t\t'Quoted Name' = s '{braces} = s'\r\n"
    L"\t}\r\n"
    L"}\r\n";

// Leaves all keys of the script in place, and CheckRemoval starts from them.
void CheckRegistration(Tally& t) {
  t.Check(Run(kScript, true) == S_OK, "register");
  CheckValue(t, L"Plain", nullptr, std::wstring(L"it's ") + kModule, "'' and %MODULE% in a default value");
  CheckValue(t, L"Plain", L"Named", L"100%", "%% in a named value");
  CheckValue(t, L"Plain\\Inner", nullptr, L"bare", "an unquoted value");
  CheckValue(t, L"Forced", nullptr, L"forced", "a ForceRemove key (keyword in lower case)");
  t.Check(Exists(L"Forced\\Child"), "a key without a value");
  CheckValue(t, L"Quoted Name", nullptr, L"{braces} = s", "a quoted name; punctuation inside quotes");

  // A second registration deletes a ForceRemove key first and puts other
  // values right.
  Write(L"Forced\\Stale", nullptr, L"stale");
  Write(L"Plain", nullptr, L"changed");
  t.Check(Run(kScript, true) == S_OK, "register again");
  t.Check(!Exists(L"Forced\\Stale") && Exists(L"Forced\\Child"), "a ForceRemove key is rewritten whole");
  CheckValue(t, L"Plain", nullptr, std::wstring(L"it's ") + kModule, "a default value is rewritten");
}

// Removes three times: with foreign entries present, after they are gone, and with nothing left
// but the root key.
void CheckRemoval(Tally& t) {
  // Entries of others, below keys of the script.
  Write(L"Plain\\Foreign", nullptr, L"foreign");
  Write(L"Quoted Name", L"Other", L"foreign");
  t.Check(Run(kScript, false) == S_OK, "remove");
  t.Check(!Exists(L"Forced"), "a ForceRemove key is removed with what is below it");
  t.Check(!Exists(L"Plain\\Inner"), "a key of the script is removed");
  t.Check(Exists(L"Plain\\Foreign") && Read(L"Plain", L"Named") == L"(none)",
          "a key with another's subkey is kept; its named value of the script removed");
  CheckValue(t, L"Quoted Name", L"Other", L"foreign", "a key with another's value is kept");
  t.Check(Exists(L""), "a NoRemove key is kept");

  // Only the foreign entries are taken away here. Plain and Quoted Name themselves must survive
  // this step, or the next removal would have nothing to prove.
  RegDeleteTreeW(HKEY_CLASSES_ROOT, Path(L"Plain\\Foreign").c_str());
  HKEY quoted = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, Path(L"Quoted Name").c_str(), 0, KEY_SET_VALUE, &quoted) == ERROR_SUCCESS) {
    RegDeleteValueW(quoted, L"Other");
    RegCloseKey(quoted);
  }
  t.Check(Run(kScript, false) == S_OK, "remove again");
  t.Check(!Exists(L"Plain") && !Exists(L"Quoted Name"), "keys left with their own entries only are removed");
  t.Check(Run(kScript, false) == S_OK, "removing what is not there succeeds");
}

}  // namespace

int wmain() {
  Tally t;
  // Clears what an interrupted run may have left. The result is ignored, since normally there is
  // no such key.
  RegDeleteTreeW(HKEY_CLASSES_ROOT, kRoot);
  CheckSyntaxErrors(t);
  CheckRegistration(t);
  CheckRemoval(t);
  // The script marks the root key NoRemove, so its own removal leaves that key behind and the test
  // has to delete it.
  RegDeleteTreeW(HKEY_CLASSES_ROOT, kRoot);
  return t.Finish();
}
