// The application object: owns every converter, the date-word map and the
// property store for the library's whole life.  Members are built in the
// order below and destroyed in reverse.  Converters whose tables are fixed
// at construction fill them in their constructors; the others are filled in
// InitInstance, after the workspace exists.
#ifndef TVR_SERVICE_APP_H
#define TVR_SERVICE_APP_H

#include "braille/braille.h"
#include "core/conversion_map.h"
#include "core/normaliser.h"
#include "core/options.h"
#include "font/ansi.h"
#include "service/folded_reads.h"
#include "service/property_store.h"
#include "service/workspace.h"
#include "translit/inscript.h"
#include "translit/iso15919.h"
#include "translit/iso15919_ansi.h"
#include "translit/maltrans.h"
#include "translit/tvrkbd.h"
#include "unicode/collation.h"
#include "unicode/unicode.h"

namespace tvr {

class CTvr_KorivaApp {
 public:
  CTvr_KorivaApp() = default;
  ~CTvr_KorivaApp() = default;
  CTvr_KorivaApp(const CTvr_KorivaApp&) = delete;
  CTvr_KorivaApp& operator=(const CTvr_KorivaApp&) = delete;

  // Creates the workspace and its mutex and fills the remaining tables.
  // False when the mutex or a buffer cannot be created: the library must not
  // be used then.
  bool InitInstance();
  // Waits for a call in progress, then releases the workspace.  Returns 0.
  int ExitInstance();

  CTvrCode_MalTrans malTrans;       // by its constructor
  CMal_TvrKbd_TvrCode tvrKbd;       // by its constructor
  CInscript_TvrCode inscript;       // in InitInstance
  CTvrCode_ANSI ansi;               // by its constructor
  CMal_TvrCode_UNICODE unicode;     // by its constructor
  TvrCodeNormaliser normaliser;     // by its constructor
  CTvrCode_CollCode50 collation;    // by its constructor
  CByte2ByteMap dateWords;          // in InitInstance
  CByte2ByteMap dateWordsAsWritten; // in InitInstance, derived from dateWords
  CTvrCode_iso15919Ansi iso15919Ansi;  // in InitInstance
  FoldedIso15919AnsiReads iso15919AnsiFolded{iso15919Ansi, normaliser};  // on first use
  CTvrCode_iso15919 iso15919;       // in InitInstance
  CTvrCode_Braille braille;         // in InitInstance
  PropertyStore properties;         // starts empty
  ConversionOptions options;        // what `properties` says, kept beside it
};

// The one application object and workspace; valid while LibraryReady().
CTvr_KorivaApp& TheApp();
ConversionWorkspace& TheWorkspace();

}  // namespace tvr

#endif  // TVR_SERVICE_APP_H
