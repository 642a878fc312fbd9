#include "service/workspace.h"

#include <cstdlib>

namespace tvr {

bool ConversionWorkspace::Create() {
  if (!mutex.Create()) return false;
  a = static_cast<char*>(std::calloc(kInitialCapacity, 1));
  b = static_cast<char*>(std::calloc(kInitialCapacity, 1));
  c = static_cast<char*>(std::calloc(kInitialCapacity, 1));
  if (a == nullptr || b == nullptr || c == nullptr) {
    Release();
    return false;
  }
  capacity = kInitialCapacity;
  return true;
}

void ConversionWorkspace::Release() {
  if (mutex.Exists()) {
    mutex.Lock();
    mutex.Unlock();
    mutex.Close();
  }
  std::free(a);
  std::free(b);
  std::free(c);
  a = b = c = nullptr;
  capacity = 0;
}

bool ConversionWorkspace::Reserve(int32_t size) {
  if (size <= capacity) return true;
  // Allocate all three before letting go of any, so that a failure leaves
  // the workspace as it was.  The old contents need not be kept, nor the
  // new ones be zero: every stage terminates what it writes, and no step
  // reads past a terminator.  (Zero-filling 60 n bytes, which calloc does
  // for memory it reuses, would cost more than the conversion.)
  char* na = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
  char* nb = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
  char* nc = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
  if (na == nullptr || nb == nullptr || nc == nullptr) {
    std::free(na);
    std::free(nb);
    std::free(nc);
    return false;
  }
  std::free(a);
  std::free(b);
  std::free(c);
  a = na;
  b = nb;
  c = nc;
  capacity = size;
  return true;
}

}  // namespace tvr
