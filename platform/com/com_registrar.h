// The registrar (Windows only): runs a registry script, the usual text form
// of a COM server's registry entries, with the Win32 registry API.
//
//   HKCR
//   {
//       NoRemove CLSID
//       {
//           ForceRemove {01234567-89AB-CDEF-0123-456789ABCDEF} = s 'A Class'
//           {
//               InprocServer32 = s '%MODULE%'
//               {
//                   val ThreadingModel = s 'Apartment'
//               }
//               ForceRemove 'Programmable'
//           }
//       }
//   }
//
// Syntax.  Tokens are separated by white space.  A token that starts with
// ' is a quoted string up to the next lone ' ('' stands for one quote);
// any other token runs to the next white space, so a braced GUID is one
// token.  "{", "}" and "=" standing alone are punctuation; "NoRemove",
// "ForceRemove", "val" and "s" standing alone (not quoted) are keywords,
// compared without regard to case.
//
//   script    := root*
//   root      := ("HKCR" | "HKEY_CLASSES_ROOT") "{" key* "}"
//   key       := ("NoRemove" | "ForceRemove")* name ["=" value] ["{" (key | namedValue)* "}"]
//   namedValue:= "val" name "=" value
//   value     := "s" string                              (a REG_SZ value)
//
// %NAME% in any name or string is replaced by the variable's value after
// the script has been split into tokens (so a value may hold quotes and
// braces); %% stands for one %.  An unknown variable is an error.
//
// Registering creates every key and sets its default and named values; a
// ForceRemove key is first deleted with everything below it.  Removing
// deletes a ForceRemove key with everything below it, never deletes a
// NoRemove key (but works through its contents), deletes the named values
// that the script sets, and deletes any other key of the script once it has
// no subkeys and no values but its own default: a key that another program
// has added to is left in place.  The whole script is read before anything
// is written, so a script with a syntax error changes nothing.
#ifndef TVR_PLATFORM_COM_COM_REGISTRAR_H
#define TVR_PLATFORM_COM_COM_REGISTRAR_H

#include <windows.h>

#include <cstddef>

namespace tvr {
namespace com {

// A script's syntax error, or a reference to an unknown variable.
constexpr HRESULT kRegistryScriptError = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);

struct ScriptVariable {
  const wchar_t* name;   // without the percent signs: L"MODULE"
  const wchar_t* value;
};

// Runs `script` (`length` UTF-16 units) to register (`registering` true) or
// to remove its entries.  Registering stops at the first failure and then
// removes what the script describes; removing goes on past a failure.
// Returns S_OK, kRegistryScriptError, E_OUTOFMEMORY or the failure of the
// registry API as an HRESULT (the first one).
HRESULT RunRegistryScript(const wchar_t* script, size_t length, const ScriptVariable* variables,
                          size_t variableCount, bool registering);

// The same for the script in resource `id` of type "REGISTRY" of `module`,
// in UTF-8 (ASCII in practice).
HRESULT RunRegistryScriptResource(HMODULE module, UINT id, const ScriptVariable* variables, size_t variableCount,
                                  bool registering);

}  // namespace com
}  // namespace tvr

#endif  // TVR_PLATFORM_COM_COM_REGISTRAR_H
