// Platform layer on the Windows API (Windows builds).  Behaves exactly as
// the POSIX layer in platform/linux: the tests run the same cases on both.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstring>
#include <new>

#include "platform/console.h"
#include "platform/mutex.h"
#include "platform/utf8.h"
#include "platform/utf8_portable.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 units are wchar_t on Windows");

namespace tvr {
namespace platform {

// A slim reader/writer lock taken exclusively, owned by nobody when
// created.  Nothing held under it calls out of the library, so no thread
// ends while holding it.  A kernel mutex would cost a system call on every
// lock and unlock (about 50 us each under Wine, where the server answers
// it), more than a short conversion itself.
bool Mutex::Create() {
  if (handle_ == nullptr) {
    SRWLOCK* lock = new (std::nothrow) SRWLOCK;
    if (lock != nullptr) InitializeSRWLock(lock);
    handle_ = lock;
  }
  return handle_ != nullptr;
}

void Mutex::LockSystem() { AcquireSRWLockExclusive(static_cast<SRWLOCK*>(handle_)); }
void Mutex::Unlock() { ReleaseSRWLockExclusive(static_cast<SRWLOCK*>(handle_)); }

void Mutex::Close() {
  delete static_cast<SRWLOCK*>(handle_);
  handle_ = nullptr;
}

// Decoding uses the portable decoder, not MultiByteToWideChar: Wine's
// lenient CP_UTF8 decoding loses the bytes after a three- or four-byte lead
// near the end of the text ("E0 41" gives U+FFFD alone) and replaces an
// overlong or surrogate sequence's first two bytes by a single U+FFFD
// ("ED A0 80" gives two, not three), so results would depend on the host.
int32_t Utf8ToUtf16(const char* s, int32_t n, char16_t* out, int32_t capacity) {
  return portable::Utf8ToUtf16(s, n, out, capacity);
}

// The system converter fails as a whole when the result does not fit, so it
// is given only the longest prefix of whole characters whose UTF-8 form
// leaves room for the terminator.  Lone surrogates become U+FFFD (EF BF BD).
int32_t Utf16ToUtf8(const char16_t* s, int32_t n, char* out, int32_t capacity) {
  if (out == nullptr || capacity <= 0) return 0;
  out[0] = 0;
  if (s == nullptr || n <= 0) return 0;
  const int32_t units = portable::Utf16PrefixFitting(s, n, capacity - 1);
  if (units == 0) return 0;
  const int written = WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<const wchar_t*>(s), units, out,
                                          capacity - 1, nullptr, nullptr);
  if (written <= 0) {
    out[0] = 0;
    return 0;
  }
  out[written] = 0;
  return written;
}

void WriteStandardOutput(const char* message) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;  // not connected
  const char* p = message;
  size_t left = std::strlen(message);
  while (left > 0) {
    const DWORD chunk = left > 0x10000000u ? 0x10000000u : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(out, p, chunk, &written, nullptr) || written == 0) return;  // not the caller's failure
    p += written;
    left -= written;
  }
}

}  // namespace platform
}  // namespace tvr
