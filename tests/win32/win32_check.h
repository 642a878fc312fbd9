// Minimal checking for the Windows host programs in tests/win32: each check
// prints a line when it fails, and the program ends with the line
// "N passed, M failed" and exits with the number of failures.
#ifndef TVR_TESTS_WIN32_CHECK_H
#define TVR_TESTS_WIN32_CHECK_H

#include <windows.h>

#include <cstdio>
#include <string>

namespace tvr_win32_test {

struct Tally {
  int passed = 0;
  int failed = 0;

  void Check(bool ok, const char* what) {
    if (ok) {
      ++passed;
    } else {
      ++failed;
      std::printf("FAILED: %s\n", what);
    }
  }

  int Finish() const {
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    return failed;
  }
};

// Hex of `n` units, for failure lines.
template <class Unit>
inline void PrintUnits(const char* label, const Unit* s, int n) {
  std::printf("  %s:", label);
  for (int i = 0; i < n; ++i) std::printf(" %0*X", static_cast<int>(sizeof(Unit) * 2), static_cast<unsigned>(s[i]) & (sizeof(Unit) == 1 ? 0xFFu : 0xFFFFu));
  std::printf("\n");
}

// The folder of the running program, with its trailing backslash: the DLL
// under test sits beside the host programs.
inline std::wstring ExeDirectory() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring s(path, n);
  return s.substr(0, s.find_last_of(L'\\') + 1);
}

}  // namespace tvr_win32_test

#endif  // TVR_TESTS_WIN32_CHECK_H
