// A host that loads tvr_koriva.dll at run time, as script and application
// hosts do: finds the exports by name and by ordinal, converts a word both
// ways, and loads the library a second time after unloading it.
//
//   dll_load_test.exe [path\to\tvr_koriva.dll]
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "tvr_koriva.h"
#include "win32_check.h"

namespace {

using tvr_win32_test::PrintUnits;
using tvr_win32_test::Tally;

using ConvertFunction = int32_t(TVR_CALL*)(const void*, const char*, void*, const char*, int32_t);
using CompareFunction = int32_t(TVR_CALL*)(const void*, const char*, const void*, const char*);
using SetPropertyFunction = int32_t(TVR_CALL*)(const char*, const char*);
using DateConvertFunction = int32_t(TVR_CALL*)(const char*, int32_t, char*, int32_t);

// Through void (*)(), the type that converts to any function pointer type.
template <class Function>
Function Find(HMODULE dll, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(dll, name)));
}

struct ExportEntry {
  const char* name;
  int ordinal;
  bool required;  // defined by the library today
};

// Every export at its ordinal.  One not yet required must at least agree:
// absent both by name and by ordinal, or the same function both ways.
constexpr ExportEntry kExports[] = {
    {"TvrConvert", 11, true},
    {"TvrCompare", 12, true},
    {"TvrDateConvert", 13, true},
    {"TvrSetProperty", 14, true},
    {"DllCanUnloadNow", 15, true},
    {"DllGetClassObject", 16, true},
    {"DllRegisterServer", 17, true},
    {"DllUnregisterServer", 18, true},
};

// കേരളം: ka + the e sign, ra, La, the anusvara.
const wchar_t kKeralam[] = L"\u0D15\u0D47\u0D30\u0D33\u0D02";
const char kKeralamUtf8[] = "\xE0\xB4\x95\xE0\xB5\x87\xE0\xB4\xB0\xE0\xB4\xB3\xE0\xB4\x82";
// The same word in TvrCode: k ē, r a, ḷ a, the anusvara.
const char kKeralamTvrCode[] = "\x7A\x71\x96\x64\x9A\x64\x58";

void CheckExports(Tally& t, HMODULE dll) {
  char what[128];
  for (const ExportEntry& e : kExports) {
    const FARPROC byName = GetProcAddress(dll, e.name);
    const FARPROC byOrdinal = GetProcAddress(dll, MAKEINTRESOURCEA(e.ordinal));
    if (e.required) {
      std::snprintf(what, sizeof what, "%s exported by name", e.name);
      t.Check(byName != nullptr, what);
    }
    std::snprintf(what, sizeof what, "%s by ordinal %d is the function of that name", e.name, e.ordinal);
    t.Check(byName == byOrdinal, what);
  }
  // Only the listed functions leave the library.
  t.Check(GetProcAddress(dll, "_ZN3tvr13AttachLibraryEv") == nullptr, "library internals are not exported");
  t.Check(GetProcAddress(dll, "DllMain") == nullptr, "DllMain is not exported");
}

void CheckConversions(Tally& t, ConvertFunction convert) {
  char bytes[64];
  wchar_t units[64];
  const int32_t tvrLength = static_cast<int32_t>(std::strlen(kKeralamTvrCode));

  std::memset(bytes, 0x5A, sizeof bytes);
  int32_t n = convert(kKeralam, "UNICODE", bytes, "TVRCODE", sizeof bytes);
  const bool toTvrCode = n == tvrLength && std::strcmp(bytes, kKeralamTvrCode) == 0;
  t.Check(toTvrCode, "UNICODE to TVRCODE");
  if (!toTvrCode) {
    std::printf("  result %d\n", static_cast<int>(n));
    PrintUnits("got", bytes, n > 0 && n < 64 ? n : 0);
  }

  std::memset(units, 0x5A, sizeof units);
  n = convert(kKeralamTvrCode, "TVRCODE", units, "UNICODE", 64);
  const bool toUnicode = n == 5 && std::wcscmp(units, kKeralam) == 0;
  t.Check(toUnicode, "TVRCODE to UNICODE");
  if (!toUnicode) {
    std::printf("  result %d\n", static_cast<int>(n));
    PrintUnits("got", units, n > 0 && n < 64 ? n : 0);
  }

  std::memset(bytes, 0x5A, sizeof bytes);
  n = convert(kKeralamUtf8, "utf-8", bytes, "tvrcode", sizeof bytes);
  t.Check(n == tvrLength && std::strcmp(bytes, kKeralamTvrCode) == 0, "utf-8 to tvrcode (names in lower case)");

  std::memset(bytes, 0x5A, sizeof bytes);
  n = convert(kKeralam, "UNICODE", bytes, "UTF-8", sizeof bytes);
  t.Check(n == static_cast<int32_t>(std::strlen(kKeralamUtf8)) && std::strcmp(bytes, kKeralamUtf8) == 0,
          "UNICODE to UTF-8");

  // The size query: 20 x 5 units + 4096, the output untouched.
  units[0] = 0x5A5A;
  n = convert(kKeralam, "UNICODE", units, "TVRCODE", 0);
  t.Check(n == 20 * 5 + 4096 && units[0] == 0x5A5A, "capacity 0 gives the size to allocate");
}

// The message about an unknown format name reaches the standard output
// handle that the process has at the time of the call.
void CheckMessage(Tally& t, ConvertFunction convert) {
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, nullptr, 4096)) {
    t.Check(false, "CreatePipe");
    return;
  }
  std::fflush(stdout);
  const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, writeEnd);
  char out[16] = "x";
  const int32_t n = convert("abc", "NOSUCH", out, "TVRCODE", sizeof out);
  SetStdHandle(STD_OUTPUT_HANDLE, saved);
  CloseHandle(writeEnd);
  char message[128] = {};
  DWORD got = 0;
  ReadFile(readEnd, message, sizeof message - 1, &got, nullptr);
  CloseHandle(readEnd);
  t.Check(n == 0 && out[0] == 'x', "an unknown input format returns 0 and leaves the output alone");
  t.Check(std::strcmp(message, "Invalid input format.\r\n") == 0, "an unknown input format is reported on standard output");

  // Without a standard output the call still just fails.
  SetStdHandle(STD_OUTPUT_HANDLE, INVALID_HANDLE_VALUE);
  const int32_t m = convert("abc", "TVRCODE", out, "NOSUCH", sizeof out);
  SetStdHandle(STD_OUTPUT_HANDLE, saved);
  t.Check(m == 0, "an unknown output format without standard output returns 0");
}

// The other functions, called through their declared types: on 32-bit
// Windows a wrong calling convention would unbalance the stack here.
void CheckOtherFunctions(Tally& t, HMODULE dll) {
  const CompareFunction compare = Find<CompareFunction>(dll, "TvrCompare");
  if (compare != nullptr) {
    t.Check(compare(kKeralam, "UNICODE", kKeralamUtf8, "UTF-8") == 0, "TvrCompare: one word in two formats is equal");
    // ka before kha, in the order of the letters.
    t.Check(compare("\x7A\x64", "TVRCODE", "\x7B\x64", "TVRCODE") == -1, "TvrCompare: ka sorts before kha");
    t.Check(compare("\x7B\x64", "TVRCODE", "\x7A\x64", "TVRCODE") == 1, "TvrCompare: kha sorts after ka");
  }
  const SetPropertyFunction setProperty = Find<SetPropertyFunction>(dll, "TvrSetProperty");
  if (setProperty != nullptr) t.Check(setProperty("TVR_KEY_NEMETH", "NO") != 0, "TvrSetProperty stores a value");
  const DateConvertFunction dateConvert = Find<DateConvertFunction>(dll, "TvrDateConvert");
  if (dateConvert != nullptr) {
    char out[64];
    dateConvert("MONDAY 10:30 PM", 1, out, sizeof out);
    t.Check(std::strcmp(out, "ti~gkaL 10:30 aparAhna") == 0, "TvrDateConvert into Malayalam words");
    dateConvert("ti~gkaL 10:30 aparAhna", 0, out, sizeof out);
    t.Check(std::strcmp(out, "MONDAY 10:30 PM") == 0, "TvrDateConvert into English words");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "tvr_koriva.dll";
  Tally t;
  for (int round = 1; round <= 2; ++round) {
    HMODULE dll = LoadLibraryA(path);
    if (dll == nullptr) {
      std::printf("FAILED: LoadLibrary(%s), error %lu\n", path, static_cast<unsigned long>(GetLastError()));
      ++t.failed;
      break;
    }
    if (round == 1) CheckExports(t, dll);
    const ConvertFunction convert = Find<ConvertFunction>(dll, "TvrConvert");
    if (convert != nullptr) {
      CheckConversions(t, convert);
      if (round == 1) CheckMessage(t, convert);
    }
    if (round == 1) CheckOtherFunctions(t, dll);
    t.Check(FreeLibrary(dll) != FALSE, "FreeLibrary");
    // Nothing else holds the library, so it is unloaded now.
    t.Check(GetModuleHandleA("tvr_koriva.dll") == nullptr, "the library is unloaded by FreeLibrary");
  }
  return t.Finish();
}
