// The library's load and unload: a fresh load starts with every table built
// and an empty property store; unloading waits for a call in progress.
// Natively the shared library is loaded twice with dlopen; the Windows
// build does the same with LoadLibrary.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "service/app.h"
#include "service/library.h"
#include "tvr_koriva.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using ConvertFn = int32_t(TVR_CALL*)(const void*, const char*, void*, const char*, int32_t);
using SetPropertyFn = int32_t(TVR_CALL*)(const char*, const char*);

// The shared library, loaded for the length of a scope.
class LoadedLibrary {
 public:
  LoadedLibrary() {
#if defined(_WIN32)
    handle_ = LoadLibraryA(TVR_SHARED_LIBRARY);
#else
    handle_ = dlopen(TVR_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
#endif
  }
  ~LoadedLibrary() {
    if (handle_ == nullptr) return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
  }
  bool ok() const { return handle_ != nullptr; }
  template <class Fn>
  Fn Get(const char* name) const {
#if defined(_WIN32)
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name)));
#else
    return reinterpret_cast<Fn>(dlsym(handle_, name));
#endif
  }

 private:
  void* handle_ = nullptr;
};

std::string Braille(const LoadedLibrary& lib, const char* tvrcode) {
  char out[64];
  lib.Get<ConvertFn>("TvrConvert")(tvrcode, "TVRCODE", out, "BRAILLE", sizeof out);
  return out;
}

TEST(Lifetime, ReloadRebuildsTablesAndEmptiesTheStore) {
  for (int round = 0; round < 2; ++round) {
    LoadedLibrary lib;
    ASSERT_TRUE(lib.ok()) << "cannot load " << TVR_SHARED_LIBRARY;
    ASSERT_NE(lib.Get<ConvertFn>("TvrConvert"), nullptr);
    // Tables filled at initialisation answer at once (Braille here), and
    // the store starts empty: the digit one is literary until Nemeth is set.
    EXPECT_EQ(Braille(lib, "\x4B"), "#A") << "round " << round;
    EXPECT_NE(lib.Get<SetPropertyFn>("TvrSetProperty")("TVR_KEY_NEMETH", "TRUE"), 0);
    EXPECT_EQ(Braille(lib, "\x4B"), "#1") << "round " << round;
  }
}

TEST(Lifetime, FreshLoadState) {
  tvr::DetachLibrary();
  ASSERT_FALSE(tvr::LibraryReady());
  char out[8] = "x";
  EXPECT_EQ(TvrConvert("\x7A", "TVRCODE", out, "TVRCODE", sizeof out), 0);  // unloaded: failure result
  ASSERT_TRUE(tvr::AttachLibrary());
  EXPECT_EQ(tvr::TheWorkspace().capacity, 1024);
  EXPECT_TRUE(tvr::TheApp().properties.Empty());
  EXPECT_EQ(TvrConvert("\x7A", "TVRCODE", out, "TVRCODE", sizeof out), 1);
  // The five tables filled at initialisation answer at once.
  char date[16];
  TvrDateConvert("MONDAY", 1, date, sizeof date);
  EXPECT_STREQ(date, "ti~gkaL");
  EXPECT_EQ(TvrConvert("ka", "ISO15919_ANSI", out, "TVRCODE", sizeof out), 2);
  EXPECT_STREQ(out, "\x7A\x64");
  EXPECT_EQ(TvrConvert(u"ka", "ISO15919", out, "TVRCODE", sizeof out), 2);
  EXPECT_STREQ(out, "\x7A\x64");
  EXPECT_EQ(TvrConvert("\x7A\x64", "TVRCODE", out, "BRAILLE", sizeof out), 1);
  EXPECT_STREQ(out, "K");
  EXPECT_GT(TvrConvert("k", "INSCRIPT", out, "TVRCODE", sizeof out), 0);
}

TEST(Lifetime, UnloadWaitsForTheCallInProgress) {
  tvr::ConversionWorkspace& ws = tvr::TheWorkspace();
  std::atomic<bool> detached{false};
  ws.mutex.Lock();  // stands for a conversion running on another thread
  std::thread unloader([&] {
    tvr::DetachLibrary();
    detached = true;
  });
  // The unloader reaches the lock and waits there: a detach that did not
  // wait would never be seen waiting.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ws.mutex.Waiting() == 0 && !detached && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_EQ(1, ws.mutex.Waiting());
  EXPECT_FALSE(detached.load());
  ws.mutex.Unlock();
  unloader.join();
  EXPECT_TRUE(detached.load());
  ASSERT_TRUE(tvr::AttachLibrary());
}

}  // namespace
