// The registrar: reads a registry script into a tree of keys, then writes
// that tree into the registry or removes it (platform/com/com_registrar.h).
#include "platform/com/com_registrar.h"

#include <new>
#include <string>
#include <utility>
#include <vector>

namespace tvr {
namespace com {
namespace {

// The text is stored without its enclosing quotes, so `quoted` is the only record that they were
// there. The parser needs it to tell the name '{' or 'val' from the punctuation or keyword of the
// same spelling.
struct Token {
  std::wstring text;
  bool quoted = false;
};

// A key of the script, or one of its named values.
struct Node {
  // A named value uses only `name` and `value`; the flags and children belong to keys. Children
  // stay in script order, which is also the order of registering and removing.
  std::wstring name;
  bool isNamedValue = false;
  bool hasDefault = false;  // a key with "= s '...'"
  std::wstring value;       // the default value of a key, or the named value
  bool noRemove = false;
  bool forceRemove = false;
  std::vector<Node> children;
};

struct Root {
  HKEY hkey;
  std::vector<Node> keys;
};

// The script's resource may end in zero units; they separate like blanks.
bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\f' || c == L'\v' || c == L'\0';
}

wchar_t AsciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// Folds ASCII letters only, so the result does not depend on the locale. Both strings must end
// together: a mere prefix such as "NoRem" does not match "NoRemove".
bool EqualsIgnoreCase(const std::wstring& a, const wchar_t* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != 0; ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return i == a.size() && b[i] == 0;
}

// Splits the script into tokens; false for an unterminated quoted string.
bool Tokenise(const wchar_t* s, size_t n, std::vector<Token>& tokens) {
  size_t i = 0;
  for (;;) {
    while (i < n && IsBlank(s[i])) ++i;
    if (i == n) return true;
    Token token;
    if (s[i] == L'\'') {
      token.quoted = true;
      for (++i;; ++i) {
        if (i == n) return false;
        if (s[i] == L'\'') {
          // A doubled quote is content, a lone one ends the token: 'it''s' gives it's. The bounds
          // test lets a closing quote be the script's last character.
          if (i + 1 < n && s[i + 1] == L'\'') {
            token.text += L'\'';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        token.text += s[i];
      }
    } else {
      // Only white space ends a bare token, so a quote or brace inside it is ordinary text, and
      // "HKCR{" is one token that no root name matches.
      const size_t start = i;
      while (i < n && !IsBlank(s[i])) ++i;
      token.text.assign(s + start, i - start);
    }
    tokens.push_back(std::move(token));
  }
}

// Reads the token list into roots.  Names and strings have their variables
// substituted as they are taken; punctuation and keywords are recognised
// on the tokens as written.
class Parser {
 public:
  Parser(const std::vector<Token>& tokens, const ScriptVariable* variables, size_t variableCount)
      : tokens_(tokens), variables_(variables), variableCount_(variableCount) {}

  bool ParseScript(std::vector<Root>& roots) {
    while (pos_ < tokens_.size()) {
      Root root{nullptr, {}};
      if (!ParseRootName(root.hkey) || !Take(L'{')) return false;
      while (!At(L'}')) {
        // At() is false past the last token, so a missing closing brace shows up here as a syntax
        // error.
        if (pos_ == tokens_.size()) return false;
        Node key;
        if (!ParseKey(key)) return false;
        root.keys.push_back(std::move(key));
      }
      ++pos_;
      roots.push_back(std::move(root));
    }
    return true;
  }

 private:
  // Being false at the end of the tokens, this lets the callers test for a word without checking
  // the position first.
  bool AtBare(const wchar_t* word) const {
    return pos_ < tokens_.size() && !tokens_[pos_].quoted && EqualsIgnoreCase(tokens_[pos_].text, word);
  }
  bool At(wchar_t punctuation) const {
    const wchar_t word[2] = {punctuation, 0};
    return AtBare(word);
  }
  bool AtPunctuation() const { return At(L'{') || At(L'}') || At(L'='); }
  bool Take(wchar_t punctuation) {
    if (!At(punctuation)) return false;
    ++pos_;
    return true;
  }

  bool ParseRootName(HKEY& hkey) {
    if (AtBare(L"HKCR") || AtBare(L"HKEY_CLASSES_ROOT")) {
      hkey = HKEY_CLASSES_ROOT;
      ++pos_;
      return true;
    }
    return false;
  }

  // A name or a string: any token but punctuation, with its variables
  // replaced.
  bool ParseText(std::wstring& text) {
    // Punctuation is tested on the token as written, before substitution, so a variable whose
    // value is "{" still yields a name or string and cannot change the structure.
    if (pos_ == tokens_.size() || AtPunctuation()) return false;
    return Substitute(tokens_[pos_++].text, text);
  }

  bool ParseValue(std::wstring& value) {
    if (!AtBare(L"s")) return false;
    ++pos_;
    return ParseText(value);
  }

  // Calls itself for subkeys and leaves pos_ after the key's last token. Flag words are consumed
  // first, so a key that is really named NoRemove has to be quoted. Repeating one flag is
  // accepted, but mixing the two is an error.
  bool ParseKey(Node& key) {
    for (;;) {
      if (AtBare(L"NoRemove")) {
        key.noRemove = true;
      } else if (AtBare(L"ForceRemove")) {
        key.forceRemove = true;
      } else {
        break;
      }
      ++pos_;
    }
    if (key.noRemove && key.forceRemove) return false;
    // One key per node: a path would leave its intermediate keys unowned.
    if (!ParseText(key.name) || key.name.empty() || key.name.find(L'\\') != std::wstring::npos) return false;
    if (Take(L'=')) {
      if (!ParseValue(key.value)) return false;
      key.hasDefault = true;
    }
    if (!Take(L'{')) return true;
    while (!At(L'}')) {
      if (pos_ == tokens_.size()) return false;
      Node child;
      if (AtBare(L"val")) {
        ++pos_;
        child.isNamedValue = true;
        if (!ParseText(child.name) || !Take(L'=') || !ParseValue(child.value)) return false;
      } else if (!ParseKey(child)) {
        return false;
      }
      key.children.push_back(std::move(child));
    }
    ++pos_;
    return true;
  }

  // %NAME% becomes the variable's value, %% one %.
  bool Substitute(const std::wstring& in, std::wstring& out) const {
    out.clear();
    for (size_t i = 0; i < in.size();) {
      if (in[i] != L'%') {
        out += in[i++];
        continue;
      }
      // Each percent sign needs a partner. In "%MODULE%" i is 0 and end is 7, the name is the six
      // characters between, and scanning resumes at 8. The inserted value is not scanned again, so
      // a percent sign in it survives.
      const size_t end = in.find(L'%', i + 1);
      if (end == std::wstring::npos) return false;
      if (end == i + 1) {
        out += L'%';
        i += 2;
        continue;
      }
      const std::wstring name = in.substr(i + 1, end - i - 1);
      const ScriptVariable* found = nullptr;
      for (size_t v = 0; v < variableCount_ && found == nullptr; ++v)
        if (EqualsIgnoreCase(name, variables_[v].name)) found = &variables_[v];
      if (found == nullptr) return false;
      out += found->value;
      i = end + 1;
    }
    return true;
  }

  const std::vector<Token>& tokens_;
  const ScriptVariable* variables_;
  size_t variableCount_;
  size_t pos_ = 0;
};

// The registry functions return their error code directly, so GetLastError plays no part here.
HRESULT FromWin32(LONG rc) { return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(rc)); }

HRESULT SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
  // The size is in bytes and includes the terminating zero: "Apartment" has 9 characters, so (9 +
  // 1) * 2 = 20. A null `name` sets the key's default value.
  const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  return FromWin32(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes));
}

// Deletes `name` below `parent` with everything below it; a key that is
// not there is no failure.
HRESULT DeleteTree(HKEY parent, const std::wstring& name) {
  const LONG rc = RegDeleteTreeW(parent, name.c_str());
  return rc == ERROR_FILE_NOT_FOUND ? S_OK : FromWin32(rc);
}

// Works from the parent down, since a child needs its parent's open handle. RegCreateKeyExW opens
// a key that already exists, so shared keys such as CLSID keep their other contents.
HRESULT RegisterKey(HKEY parent, const Node& key) {
  if (key.forceRemove) {
    const HRESULT hr = DeleteTree(parent, key.name);
    if (FAILED(hr)) return hr;
  }
  HKEY handle = nullptr;
  HRESULT hr = FromWin32(RegCreateKeyExW(parent, key.name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                         KEY_READ | KEY_WRITE, nullptr, &handle, nullptr));
  if (FAILED(hr)) return hr;
  if (key.hasDefault) hr = SetString(handle, nullptr, key.value);
  // A failure ends the loop instead of returning, so that the handle is still closed below.
  for (size_t i = 0; i < key.children.size() && SUCCEEDED(hr); ++i) {
    const Node& child = key.children[i];
    hr = child.isNamedValue ? SetString(handle, child.name.c_str(), child.value) : RegisterKey(handle, child);
  }
  RegCloseKey(handle);
  return hr;
}

// Whether an opened key holds nothing but what the script gave it: no
// subkeys, and no value but the default one that the script sets.
bool HoldsOnlyOwnEntries(HKEY handle, const Node& key) {
  DWORD subkeys = 0, values = 0;
  // When the key cannot be queried it counts as holding something foreign, and so is kept.
  if (RegQueryInfoKeyW(handle, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  if (subkeys != 0) return false;
  if (values == 0) return true;
  // One value left may be the default or someone else's named one. Querying with a null name
  // succeeds only for the default. Its content is not compared with the script's.
  return values == 1 && key.hasDefault &&
         RegQueryValueExW(handle, nullptr, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// Works from the children up: the key is judged only after its own values and subkeys are gone. A
// subkey that stays therefore keeps its parent too. The first failure is remembered while the
// siblings are still processed.
HRESULT RemoveKey(HKEY parent, const Node& key) {
  if (key.forceRemove) return DeleteTree(parent, key.name);
  HKEY handle = nullptr;
  const LONG rc = RegOpenKeyExW(parent, key.name.c_str(), 0, KEY_READ | KEY_WRITE, &handle);
  if (rc == ERROR_FILE_NOT_FOUND) return S_OK;
  if (rc != ERROR_SUCCESS) return FromWin32(rc);
  HRESULT first = S_OK;
  for (const Node& child : key.children) {
    HRESULT hr;
    if (child.isNamedValue) {
      const LONG deleted = RegDeleteValueW(handle, child.name.c_str());
      hr = deleted == ERROR_FILE_NOT_FOUND ? S_OK : FromWin32(deleted);
    } else {
      hr = RemoveKey(handle, child);
    }
    if (SUCCEEDED(first)) first = hr;
  }
  // Needs the open handle, so it is decided before the close; the deletion then goes through the
  // parent. RegDeleteKeyW refuses a key with subkeys, which this test has already ruled out.
  const bool remove = !key.noRemove && HoldsOnlyOwnEntries(handle, key);
  RegCloseKey(handle);
  if (remove) {
    const HRESULT hr = FromWin32(RegDeleteKeyW(parent, key.name.c_str()));
    if (SUCCEEDED(first)) first = hr;
  }
  return first;
}

HRESULT RemoveAll(const std::vector<Root>& roots) {
  HRESULT first = S_OK;
  for (const Root& root : roots) {
    for (const Node& key : root.keys) {
      const HRESULT hr = RemoveKey(root.hkey, key);
      if (SUCCEEDED(first)) first = hr;
    }
  }
  return first;
}

}  // namespace

HRESULT RunRegistryScript(const wchar_t* script, size_t length, const ScriptVariable* variables,
                          size_t variableCount, bool registering) {
  try {
    std::vector<Token> tokens;
    // Both reading stages finish before the first registry call. The parser only refers to
    // `tokens`, while the tree holds its own strings.
    if (!Tokenise(script, length, tokens)) return kRegistryScriptError;
    std::vector<Root> roots;
    if (!Parser(tokens, variables, variableCount).ParseScript(roots)) return kRegistryScriptError;
    if (!registering) return RemoveAll(roots);
    for (const Root& root : roots) {
      for (const Node& key : root.keys) {
        const HRESULT hr = RegisterKey(root.hkey, key);
        if (FAILED(hr)) {
          // Leave no half registration behind.
          RemoveAll(roots);
          // Returns the error that stopped the registration; the result of the clean-up is dropped
          // so that it cannot hide the cause.
          return hr;
        }
      }
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT RunRegistryScriptResource(HMODULE module, UINT id, const ScriptVariable* variables, size_t variableCount,
                                  bool registering) {
  const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), L"REGISTRY");
  const HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
  const char* bytes = loaded != nullptr ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  // A failure to find, load or lock the resource arrives here as a null pointer, and all three
  // give the same error.
  if (bytes == nullptr) return HRESULT_FROM_WIN32(ERROR_RESOURCE_DATA_NOT_FOUND);
  int size = static_cast<int>(SizeofResource(module, found));
  // Skips a UTF-8 byte order mark, which would otherwise become part of the first token and keep
  // it from matching "HKCR".
  if (size >= 3 && bytes[0] == '\xEF' && bytes[1] == '\xBB' && bytes[2] == '\xBF') {
    bytes += 3;
    size -= 3;
  }
  try {
    std::wstring script;
    // MultiByteToWideChar fails for a length of zero, so an empty resource skips it and runs as an
    // empty script, which succeeds without doing anything.
    if (size > 0) {
      // The first call only measures and the second fills the buffer. With an explicit size no
      // terminator is added, so `units` is exactly the script's length.
      const int units = MultiByteToWideChar(CP_UTF8, 0, bytes, size, nullptr, 0);
      if (units <= 0) return kRegistryScriptError;
      script.resize(static_cast<size_t>(units));
      MultiByteToWideChar(CP_UTF8, 0, bytes, size, &script[0], units);
    }
    return RunRegistryScript(script.data(), script.size(), variables, variableCount, registering);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace com
}  // namespace tvr
