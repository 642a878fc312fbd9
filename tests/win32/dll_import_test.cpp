// A host that links tvr_koriva.dll through its import library and calls the
// declarations of tvr_koriva.h: on 32-bit Windows this shows the import
// library matches the __stdcall declarations (a mismatch fails the link) and
// that it imports the plain names that the DLL exports.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstring>

#include "tvr_koriva.h"
#include "win32_check.h"

int main() {
  tvr_win32_test::Tally t;
  const HMODULE dll = GetModuleHandleA("tvr_koriva.dll");
  t.Check(dll != nullptr, "tvr_koriva.dll is loaded with the program");
  if (dll != nullptr) {
    const FARPROC byOrdinal = GetProcAddress(dll, MAKEINTRESOURCEA(11));
    t.Check(reinterpret_cast<void (*)()>(&TvrConvert) == reinterpret_cast<void (*)()>(byOrdinal),
            "the imported TvrConvert is ordinal 11");
  }
  // കേരളം into TvrCode: k ē, r a, ḷ a, the anusvara.
  char out[32];
  const int32_t n = TvrConvert(L"\u0D15\u0D47\u0D30\u0D33\u0D02", "UNICODE", out, "TVRCODE", sizeof out);
  t.Check(n == 7 && std::strcmp(out, "\x7A\x71\x96\x64\x9A\x64\x58") == 0, "UNICODE to TVRCODE through the import library");
  return t.Finish();
}
