// The application object's lifetime: built and initialised when the library
// loads, terminated and destroyed when it unloads (service/library.h).
#include "service/app.h"

#include <atomic>
#include <new>

#include "service/date_words.h"
#include "service/library.h"

namespace tvr {
namespace {

// The application object lives in static storage but is constructed and
// destroyed explicitly by the load and unload hooks, so that every load
// builds every table afresh, whatever the platform's order of static
// initialisation.
alignas(CTvr_KorivaApp) unsigned char appStorage[sizeof(CTvr_KorivaApp)];
CTvr_KorivaApp* app = nullptr;
std::atomic<bool> ready{false};
ConversionWorkspace workspace;

}  // namespace

CTvr_KorivaApp& TheApp() { return *app; }
ConversionWorkspace& TheWorkspace() { return workspace; }

bool CTvr_KorivaApp::InitInstance() {
  if (!workspace.Create()) return false;
  FillDateWordMaps(malTrans, dateWords, dateWordsAsWritten);
  iso15919Ansi.Fill();
  iso15919.Fill();
  braille.Fill();
  inscript.Fill();
  return true;
}

int CTvr_KorivaApp::ExitInstance() {
  workspace.Release();
  return 0;
}

bool AttachLibrary() {
  if (app != nullptr) return ready;
  try {
    app = new (appStorage) CTvr_KorivaApp();
  } catch (...) {
    app = nullptr;
    return false;
  }
  ready = app->InitInstance();
  if (!ready) app->ExitInstance();
  return ready;
}

void DetachLibrary() {
  if (app == nullptr) return;
  // New calls fail from here on; ExitInstance waits for one in progress.
  if (ready.exchange(false)) app->ExitInstance();
  app->~CTvr_KorivaApp();
  app = nullptr;
}

bool LibraryReady() { return ready; }

}  // namespace tvr
