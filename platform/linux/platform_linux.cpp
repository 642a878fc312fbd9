// Platform layer on the C++ standard library and POSIX (Linux builds).
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <new>

#include "platform/console.h"
#include "platform/mutex.h"
#include "platform/utf8.h"
#include "platform/utf8_portable.h"

namespace tvr {
namespace platform {

bool Mutex::Create() {
  if (handle_ == nullptr) handle_ = new (std::nothrow) std::mutex();
  return handle_ != nullptr;
}

void Mutex::LockSystem() { static_cast<std::mutex*>(handle_)->lock(); }
void Mutex::Unlock() { static_cast<std::mutex*>(handle_)->unlock(); }

void Mutex::Close() {
  delete static_cast<std::mutex*>(handle_);
  handle_ = nullptr;
}

int32_t Utf8ToUtf16(const char* s, int32_t n, char16_t* out, int32_t capacity) {
  return portable::Utf8ToUtf16(s, n, out, capacity);
}

int32_t Utf16ToUtf8(const char16_t* s, int32_t n, char* out, int32_t capacity) {
  return portable::Utf16ToUtf8(s, n, out, capacity);
}

void WriteStandardOutput(const char* message) {
  if (fcntl(STDOUT_FILENO, F_GETFD) == -1) return;  // not connected
  const char* p = message;
  size_t left = std::strlen(message);
  while (left > 0) {
    const ssize_t k = write(STDOUT_FILENO, p, left);
    if (k <= 0) return;  // a closed pipe or full disk is not the caller's failure
    p += k;
    left -= static_cast<size_t>(k);
  }
}

}  // namespace platform
}  // namespace tvr
