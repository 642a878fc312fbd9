// The library's load and unload sequence.
//
// AttachLibrary builds the application object (members in order; the
// converters whose tables are fixed at construction fill them now) and runs
// its InitInstance (the workspace and its mutex, then the tables filled at
// initialisation).  DetachLibrary runs ExitInstance (waits for a call in
// progress, closes the mutex, frees the buffers) and destroys the
// application object.  The platform's entry point calls them: DllMain on
// Windows, the shared object's constructor and destructor on Linux; a host
// that links the static library (tests, benchmarks) calls them itself.
#ifndef TVR_SERVICE_LIBRARY_H
#define TVR_SERVICE_LIBRARY_H

namespace tvr {

// False when initialisation failed; the library is then unusable and every
// export gives its failure result.  Calling it again while attached does
// nothing and returns the earlier answer.
bool AttachLibrary();
void DetachLibrary();

// Whether AttachLibrary succeeded and DetachLibrary has not run since.
bool LibraryReady();

}  // namespace tvr

#endif  // TVR_SERVICE_LIBRARY_H
