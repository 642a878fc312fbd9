// The workspace mutex: one unnamed, non-recursive system lock that
// serialises every use of the library's shared state.  Created at
// initialisation, closed at termination; Lock waits without a time limit.
#ifndef TVR_PLATFORM_MUTEX_H
#define TVR_PLATFORM_MUTEX_H

#include <atomic>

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
  void Lock() {
    waiting_.fetch_add(1);
    LockSystem();
    waiting_.fetch_sub(1);
  }
  void Unlock();
  // Threads inside Lock() now, not yet owning the mutex: a lifetime test
  // sees through it that unloading waits for the lock.
  int Waiting() const { return waiting_.load(); }
  // Closes and forgets the mutex; harmless when it does not exist.
  void Close();

 private:
  void LockSystem();

  void* handle_ = nullptr;  // SRWLOCK* on Windows, std::mutex* elsewhere
  std::atomic<int> waiting_{0};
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
