// koriva: the command-line face of tvr_koriva.
//
//   koriva convert --from FMT --to FMT [--set KEY=VALUE]... [FILE]
//
// Reads FILE (or standard input) and writes the converted text to standard
// output.  The terminal side is always bytes: for the UTF-16 formats
// (UNICODE, COLLCODE, ISO15919) the tool reads and writes UTF-8 and converts
// to and from UTF-16 itself; the byte formats pass through as bytes.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "braille/braille_ascii.h"
#include "platform/ascii.h"
#include "platform/utf8.h"
#include "tvr_koriva.h"

namespace {

struct FormatInfo {
  const char* name;
  bool utf16;
  bool input;
  bool output;
};

const FormatInfo kFormats[] = {
    {"UNICODE", true, true, true},         {"UTF-8", false, true, true},
    {"ANSI", false, true, true},           {"MALTRANS", false, true, true},
    {"ISO15919", true, true, true},        {"ISO15919_UTF_8", false, true, true},
    {"ISO15919_ANSI", false, true, true},  {"COLLCODE", true, true, true},
    {"TVRCODE", false, true, true},        {"TVRKBD", false, true, false},
    {"INSCRIPT", false, true, false},      {"BRAILLE", false, false, true},
};

const char kUsage[] =
    "usage: koriva convert --from FORMAT --to FORMAT [--set KEY=VALUE]... [--unicode-braille] [FILE]\n"
    "\n"
    "Converts Malayalam text read from FILE or standard input and writes it to\n"
    "standard output.  UNICODE, COLLCODE and ISO15919 are read and written as UTF-8.\n"
    "--set KEY=VALUE sets a library property first (TVR_KEY_NEMETH, TVR_KEY_SUBSCRIPT,\n"
    "TVR_KEY_SUPERSCRIPT: TRUE for the Braille options; TVR_KEY_LANGUAGE: MARATHI,\n"
    "BENGALI or ASSAMESE for INSCRIPT input).  --unicode-braille, with --to BRAILLE,\n"
    "also prints the cells as Unicode Braille patterns after the Braille ASCII.\n";

std::string Choices(bool asInput) {
  std::string s;
  for (const FormatInfo& f : kFormats) {
    if (asInput ? !f.input : !f.output) continue;
    if (!s.empty()) s += ", ";
    s += f.name;
  }
  return s;
}

const FormatInfo* Find(const char* name) {
  for (const FormatInfo& f : kFormats)
    if (tvr::platform::AsciiEqualsIgnoreCase(name, f.name)) return &f;
  return nullptr;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "koriva: %s\n", message.c_str());
  return 2;
}

bool ReadAll(const char* path, std::string& out) {
  FILE* f = path ? std::fopen(path, "rb") : stdin;
  if (f == nullptr) return false;
  char buf[1 << 16];
  size_t k;
  while ((k = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, k);
  const bool ok = !std::ferror(f);
  if (path) std::fclose(f);
  return ok;
}

bool WriteAll(const void* data, size_t n) {
  return std::fwrite(data, 1, n, stdout) == n && std::fflush(stdout) == 0;
}

int Convert(int argc, char** argv) {
  const char* from = nullptr;
  const char* to = nullptr;
  const char* path = nullptr;
  std::vector<std::pair<std::string, std::string>> properties;
  bool unicodeBraille = false;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--from" || arg == "--to" || arg == "--set") && i + 1 >= argc)
      return Fail("option " + arg + " needs a value");
    if (arg == "--from") {
      from = argv[++i];
    } else if (arg == "--to") {
      to = argv[++i];
    } else if (arg == "--set") {
      const std::string kv = argv[++i];
      const size_t eq = kv.find('=');
      if (eq == std::string::npos || eq == 0) return Fail("--set needs KEY=VALUE, got '" + kv + "'");
      properties.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
    } else if (arg == "--unicode-braille") {
      unicodeBraille = true;
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Fail("unknown option '" + arg + "'\n" + kUsage);
    } else if (path == nullptr) {
      path = argv[i];
    } else {
      return Fail("more than one input file given");
    }
  }
  if (from == nullptr || to == nullptr) return Fail(std::string("convert needs --from and --to\n") + kUsage);
  const FormatInfo* in = Find(from);
  if (in == nullptr || !in->input)
    return Fail(std::string("'") + from + "' is not an input format; choose one of: " + Choices(true));
  const FormatInfo* out = Find(to);
  if (out == nullptr || !out->output)
    return Fail(std::string("'") + to + "' is not an output format; choose one of: " + Choices(false));

  std::string bytes;
  if (!ReadAll(path, bytes))
    return Fail(std::string("cannot read ") + (path ? path : "standard input") + ": " + std::strerror(errno));
  if (unicodeBraille && std::strcmp(out->name, "BRAILLE") != 0) return Fail("--unicode-braille needs --to BRAILLE");
  if (bytes.find('\0') != std::string::npos) return Fail("the input holds a zero byte, which no format can carry");
  for (const auto& kv : properties) TvrSetProperty(kv.first.c_str(), kv.second.c_str());

  // The input as the library wants it: bytes, or UTF-16 decoded from UTF-8.
  std::u16string units;
  const void* input = bytes.c_str();
  if (in->utf16) {
    units.resize(bytes.size() + 1);
    const int32_t m = tvr::platform::Utf8ToUtf16(bytes.data(), static_cast<int32_t>(bytes.size()), &units[0],
                                                 static_cast<int32_t>(units.size()));
    units.resize(static_cast<size_t>(m));
    input = units.c_str();
  }

  const int32_t size = TvrConvert(input, in->name, nullptr, out->name, 0);
  if (size <= 0) return Fail("the input is too large to convert");
  if (out->utf16) {
    std::vector<char16_t> result(static_cast<size_t>(size));
    const int32_t n = TvrConvert(input, in->name, result.data(), out->name, size);
    std::string utf8(static_cast<size_t>(n) * 3 + 1, '\0');
    const int32_t k = tvr::platform::Utf16ToUtf8(result.data(), n, &utf8[0], static_cast<int32_t>(utf8.size()));
    if (!WriteAll(utf8.data(), static_cast<size_t>(k))) return Fail("cannot write the output");
  } else {
    std::vector<char> result(static_cast<size_t>(size));
    const int32_t n = TvrConvert(input, in->name, result.data(), out->name, size);
    if (!WriteAll(result.data(), static_cast<size_t>(n))) return Fail("cannot write the output");
    if (unicodeBraille) {
      // The same cells as Unicode Braille patterns, for a sighted reader.
      std::u16string cells;
      tvr::BrailleAsciiToUnicode(result.data(), cells);
      std::string utf8(cells.size() * 3 + 2, '\0');
      int32_t k = tvr::platform::Utf16ToUtf8(cells.data(), static_cast<int32_t>(cells.size()), &utf8[0],
                                             static_cast<int32_t>(utf8.size()));
      if (k == 0 || utf8[static_cast<size_t>(k) - 1] != '\n') utf8.insert(0, "\n"), ++k;
      if (!WriteAll(utf8.data(), static_cast<size_t>(k))) return Fail("cannot write the output");
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail(std::string("no command given\n") + kUsage);
  const std::string command = argv[1];
  if (command == "convert") return Convert(argc - 2, argv + 2);
  if (command == "-h" || command == "--help" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  return Fail("unknown command '" + command + "'; choose one of: convert");
}
