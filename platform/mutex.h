// The workspace mutex: one unnamed, non-recursive-in-use system mutex that
// serialises every use of the library's shared state.  Created at
// initialisation, closed at termination; Lock waits without a time limit.
#ifndef TVR_PLATFORM_MUTEX_H
#define TVR_PLATFORM_MUTEX_H

namespace tvr {
namespace platform {

class Mutex {
 public:
  Mutex() = default;
  ~Mutex() { Close(); }
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Creates the mutex, not owned by anyone.  False when the system refuses.
  bool Create();
  bool Exists() const { return handle_ != nullptr; }
  void Lock();
  void Unlock();
  // Closes and forgets the mutex; harmless when it does not exist.
  void Close();

 private:
  void* handle_ = nullptr;  // HANDLE on Windows, std::mutex* elsewhere
};

// Holds a Mutex for the length of a scope.
class MutexLock {
 public:
  explicit MutexLock(Mutex& m) : m_(m) { m_.Lock(); }
  ~MutexLock() { m_.Unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& m_;
};

}  // namespace platform
}  // namespace tvr

#endif  // TVR_PLATFORM_MUTEX_H
