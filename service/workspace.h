// The ConversionWorkspace: the library's one mutex and three equal work
// buffers.  Buffer A carries the TvrCode text between the two stages of a
// conversion, B the input stage's intermediate text and the UTF-16 text of
// the UTF-8 outputs, C the comparison's TvrCode text.  The buffers start at
// 1024 zero bytes, grow to exactly what a call needs (not zero-filled)
// and never shrink.
#ifndef TVR_SERVICE_WORKSPACE_H
#define TVR_SERVICE_WORKSPACE_H

#include <cstdint>

#include "platform/mutex.h"

namespace tvr {

struct ConversionWorkspace {
  static constexpr int32_t kInitialCapacity = 1024;

  platform::Mutex mutex;
  int32_t capacity = 0;  // bytes, the same for all three buffers
  char* a = nullptr;
  char* b = nullptr;
  char* c = nullptr;

  // Creates the mutex and the three zero-filled buffers of 1024 bytes.
  bool Create();
  // Waits for a call in progress, closes the mutex and frees the buffers.
  void Release();
  // Under the mutex: grows all three buffers to `size` bytes when they are
  // smaller.  False when memory runs out; the buffers and the capacity are
  // then those of before the call.
  bool Reserve(int32_t size);

  char16_t* a16() const { return reinterpret_cast<char16_t*>(a); }
  char16_t* b16() const { return reinterpret_cast<char16_t*>(b); }
  int32_t capacity16() const { return capacity / 2; }
};

}  // namespace tvr

#endif  // TVR_SERVICE_WORKSPACE_H
