// Entry point of the Linux shared library: the dynamic loader runs these when
// the library is mapped (dlopen, or program start) and unmapped (dlclose, or
// program exit).  A load cannot fail on Linux; after a failed
// initialisation every export gives its failure result instead.
#include "service/library.h"

namespace {

__attribute__((constructor)) void TvrOnLoad() { tvr::AttachLibrary(); }
__attribute__((destructor)) void TvrOnUnload() { tvr::DetachLibrary(); }

}  // namespace
