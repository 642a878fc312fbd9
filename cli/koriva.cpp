// koriva: the command-line face of tvr_koriva.
//
//   koriva convert --from FMT --to FMT [--set KEY=VALUE]... [--unicode-braille] [FILE]
//   koriva compare [--format FMT | --format1 FMT --format2 FMT] TEXT1 TEXT2
//   koriva sort [--format FMT] [FILE]
//   koriva date (--from-english | --to-english) [TEXT]
//
// The terminal side is always bytes: for the UTF-16 formats (UNICODE,
// COLLCODE, ISO15919) the tool reads and writes UTF-8 and converts to and
// from UTF-16 itself; the byte formats pass through as bytes.
#include <algorithm>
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
  bool comparable;
};

const FormatInfo kFormats[] = {
    {"UNICODE", true, true, true, true},          {"UTF-8", false, true, true, true},
    {"ANSI", false, true, true, true},            {"MALTRANS", false, true, true, true},
    {"ISO15919", true, true, true, true},         {"ISO15919_UTF_8", false, true, true, false},
    {"ISO15919_ANSI", false, true, true, true},   {"COLLCODE", true, true, true, true},
    {"TVRCODE", false, true, true, true},         {"TVRKBD", false, true, false, false},
    {"INSCRIPT", false, true, false, false},      {"BRAILLE", false, false, true, false},
};

const char kUsage[] =
    "usage: koriva convert --from FORMAT --to FORMAT [--set KEY=VALUE]... [--unicode-braille] [FILE]\n"
    "       koriva compare [--format FORMAT | --format1 FORMAT --format2 FORMAT] TEXT1 TEXT2\n"
    "       koriva sort [--format FORMAT] [FILE]\n"
    "       koriva date (--from-english | --to-english) [TEXT]\n"
    "\n"
    "convert  converts Malayalam text read from FILE or standard input to standard output.\n"
    "         --set KEY=VALUE sets a library property first (TVR_KEY_NEMETH, TVR_KEY_SUBSCRIPT,\n"
    "         TVR_KEY_SUPERSCRIPT: TRUE for the Braille options; TVR_KEY_LANGUAGE: MARATHI,\n"
    "         BENGALI or ASSAMESE for INSCRIPT input).  --unicode-braille, with --to BRAILLE,\n"
    "         also prints the cells as Unicode Braille patterns after the Braille ASCII.\n"
    "compare  prints -1, 0 or 1 as TEXT1 sorts before, with or after TEXT2 (default format UNICODE).\n"
    "sort     writes the lines of FILE or standard input in Malayalam collation order (stable).\n"
    "date     translates English weekday and month names, AM and PM into Malayalam words in\n"
    "         MALTRANS (--from-english), or back (--to-english).\n"
    "\n"
    "UNICODE, COLLCODE and ISO15919 are read and written as UTF-8.\n";

enum class Role { Input, Output, Comparable };

std::string Choices(Role role) {
  std::string s;
  for (const FormatInfo& f : kFormats) {
    if ((role == Role::Input && !f.input) || (role == Role::Output && !f.output) ||
        (role == Role::Comparable && !f.comparable))
      continue;
    if (!s.empty()) s += ", ";
    s += f.name;
  }
  return s;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "koriva: %s\n", message.c_str());
  return 2;
}

// The format named `name` in `role`, or nullptr after printing what is valid.
const FormatInfo* FindFormat(const char* name, Role role) {
  for (const FormatInfo& f : kFormats) {
    if (!tvr::platform::AsciiEqualsIgnoreCase(name, f.name)) continue;
    if ((role == Role::Input && f.input) || (role == Role::Output && f.output) ||
        (role == Role::Comparable && f.comparable))
      return &f;
  }
  const char* what = role == Role::Input ? "an input format" : role == Role::Output ? "an output format"
                                                                                     : "a format that can be compared";
  Fail(std::string("'") + name + "' is not " + what + "; choose one of: " + Choices(role));
  return nullptr;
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

bool WriteAll(const void* data, size_t n) { return std::fwrite(data, 1, n, stdout) == n; }

std::string ToUtf8(const char16_t* s, size_t n) {
  std::string out(n * 3 + 1, '\0');
  const int32_t k = tvr::platform::Utf16ToUtf8(s, static_cast<int32_t>(n), &out[0], static_cast<int32_t>(out.size()));
  out.resize(static_cast<size_t>(k));
  return out;
}

// A text in the form the library takes for a format: the bytes as they
// are, or UTF-16 decoded from the terminal's UTF-8.
struct LibraryText {
  std::string bytes;
  std::u16string units;
  bool utf16 = false;

  LibraryText(const FormatInfo& f, const std::string& terminal) : bytes(terminal), utf16(f.utf16) {
    if (!utf16) return;
    units.resize(terminal.size() + 1);
    const int32_t m = tvr::platform::Utf8ToUtf16(terminal.data(), static_cast<int32_t>(terminal.size()), &units[0],
                                                 static_cast<int32_t>(units.size()));
    units.resize(static_cast<size_t>(m));
  }
  const void* data() const { return utf16 ? static_cast<const void*>(units.c_str()) : bytes.c_str(); }
};

// Converts `text` into `to`; false when the text is too large.  The result
// is bytes, or UTF-16 units stored in `units`.
bool ConvertTo(const LibraryText& text, const FormatInfo& from, const FormatInfo& to, std::string& bytes,
               std::u16string& units) {
  const int32_t size = TvrConvert(text.data(), from.name, nullptr, to.name, 0);
  if (size <= 0) return false;
  if (to.utf16) {
    units.assign(static_cast<size_t>(size), u'\0');
    units.resize(static_cast<size_t>(TvrConvert(text.data(), from.name, &units[0], to.name, size)));
  } else {
    bytes.assign(static_cast<size_t>(size), '\0');
    bytes.resize(static_cast<size_t>(TvrConvert(text.data(), from.name, &bytes[0], to.name, size)));
  }
  return true;
}

bool NoZeroByte(const std::string& s) {
  if (s.find('\0') == std::string::npos) return true;
  Fail("the input holds a zero byte, which no format can carry");
  return false;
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
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Fail("unknown option '" + arg + "' for convert\n" + kUsage);
    } else if (path == nullptr) {
      path = argv[i];
    } else {
      return Fail("more than one input file given");
    }
  }
  if (from == nullptr || to == nullptr) return Fail(std::string("convert needs --from and --to\n") + kUsage);
  const FormatInfo* in = FindFormat(from, Role::Input);
  if (in == nullptr) return 2;
  const FormatInfo* out = FindFormat(to, Role::Output);
  if (out == nullptr) return 2;
  if (unicodeBraille && std::strcmp(out->name, "BRAILLE") != 0) return Fail("--unicode-braille needs --to BRAILLE");

  std::string terminal;
  if (!ReadAll(path, terminal))
    return Fail(std::string("cannot read ") + (path ? path : "standard input") + ": " + std::strerror(errno));
  if (!NoZeroByte(terminal)) return 2;
  for (const auto& kv : properties) TvrSetProperty(kv.first.c_str(), kv.second.c_str());

  std::string bytes;
  std::u16string units;
  if (!ConvertTo(LibraryText(*in, terminal), *in, *out, bytes, units)) return Fail("the input is too large to convert");
  if (out->utf16) bytes = ToUtf8(units.data(), units.size());
  if (unicodeBraille) {
    // The same cells as Unicode Braille patterns, for a sighted reader.
    std::u16string cells;
    tvr::BrailleAsciiToUnicode(bytes.c_str(), cells);
    if (!bytes.empty() && bytes.back() != '\n') bytes += '\n';
    bytes += ToUtf8(cells.data(), cells.size());
  }
  if (!WriteAll(bytes.data(), bytes.size()) || std::fflush(stdout) != 0) return Fail("cannot write the output");
  return 0;
}

int Compare(int argc, char** argv) {
  const char* format1 = "UNICODE";
  const char* format2 = "UNICODE";
  std::vector<const char*> texts;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--format" || arg == "--format1" || arg == "--format2") && i + 1 >= argc)
      return Fail("option " + arg + " needs a value");
    if (arg == "--format") {
      format1 = format2 = argv[++i];
    } else if (arg == "--format1") {
      format1 = argv[++i];
    } else if (arg == "--format2") {
      format2 = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Fail("unknown option '" + arg + "' for compare\n" + kUsage);
    } else {
      texts.push_back(argv[i]);
    }
  }
  if (texts.size() != 2) return Fail(std::string("compare needs two texts\n") + kUsage);
  const FormatInfo* f1 = FindFormat(format1, Role::Comparable);
  if (f1 == nullptr) return 2;
  const FormatInfo* f2 = FindFormat(format2, Role::Comparable);
  if (f2 == nullptr) return 2;
  const LibraryText t1(*f1, texts[0]), t2(*f2, texts[1]);
  std::printf("%d\n", static_cast<int>(TvrCompare(t1.data(), f1->name, t2.data(), f2->name)));
  return 0;
}

// The order TvrCompare gives: collation forms compared as bytes in memory
// order, each UTF-16 unit low byte first.
bool CollatesBefore(const std::u16string& a, const std::u16string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    const unsigned al = a[i] & 0xFFu, bl = b[i] & 0xFFu;
    return al != bl ? al < bl : (a[i] >> 8) < (b[i] >> 8);
  }
  return a.size() < b.size();
}

int Sort(int argc, char** argv) {
  const char* format = "UTF-8";
  const char* path = nullptr;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--format") {
      if (i + 1 >= argc) return Fail("option --format needs a value");
      format = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Fail("unknown option '" + arg + "' for sort\n" + kUsage);
    } else if (path == nullptr) {
      path = argv[i];
    } else {
      return Fail("more than one input file given");
    }
  }
  const FormatInfo* f = FindFormat(format, Role::Comparable);
  if (f == nullptr) return 2;
  std::string all;
  if (!ReadAll(path, all))
    return Fail(std::string("cannot read ") + (path ? path : "standard input") + ": " + std::strerror(errno));
  if (!NoZeroByte(all)) return 2;

  // Each line's collation key is made once, by converting the line on its
  // own into COLLCODE; the sort compares keys.  One buffer, sized for the
  // longest line, serves every conversion.
  struct Line {
    std::string text;
    std::u16string key;
  };
  std::vector<Line> lines;
  size_t longest = 0;
  for (size_t start = 0; start < all.size();) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    lines.push_back({all.substr(start, end - start), {}});
    longest = std::max(longest, end - start);
    start = end + 1;
  }
  const int64_t capacity = 20 * static_cast<int64_t>(longest) + 4096;
  if (capacity > 0x7FFFFFFF) return Fail("a line is too large to sort");
  std::vector<char16_t> key(static_cast<size_t>(capacity));
  for (Line& line : lines) {
    const LibraryText text(*f, line.text);
    const int32_t n = TvrConvert(text.data(), f->name, key.data(), "COLLCODE", static_cast<int32_t>(capacity));
    line.key.assign(key.data(), static_cast<size_t>(n));
  }
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return CollatesBefore(a.key, b.key); });
  std::string out;
  for (const Line& l : lines) out += l.text, out += '\n';
  if (!WriteAll(out.data(), out.size()) || std::fflush(stdout) != 0) return Fail("cannot write the output");
  return 0;
}

int Date(int argc, char** argv) {
  int fromEnglish = -1;
  const char* text = nullptr;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--from-english") {
      fromEnglish = 1;
    } else if (arg == "--to-english") {
      fromEnglish = 0;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Fail("unknown option '" + arg + "' for date\n" + kUsage);
    } else if (text == nullptr) {
      text = argv[i];
    } else {
      return Fail("date takes one text (quote it)");
    }
  }
  if (fromEnglish < 0) return Fail(std::string("date needs --from-english or --to-english\n") + kUsage);
  std::string input;
  if (text != nullptr) {
    input = text;
  } else if (!ReadAll(nullptr, input)) {
    return Fail(std::string("cannot read standard input: ") + std::strerror(errno));
  }
  if (!NoZeroByte(input)) return 2;
  // From English a word grows at most fourfold ("AM" becomes "pUrvAhna");
  // into English the text is first respelled in MALTRANS, which may grow it
  // as a conversion would.
  const size_t capacity = input.size() * 20 + 4096;
  if (capacity > 0x7FFFFFFF) return Fail("the input is too large to translate");
  std::string out(capacity, '\0');
  const int32_t n = TvrDateConvert(input.c_str(), fromEnglish, &out[0], static_cast<int32_t>(capacity));
  out.resize(static_cast<size_t>(n));
  if (!WriteAll(out.data(), out.size()) || std::fflush(stdout) != 0) return Fail("cannot write the output");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail(std::string("no command given\n") + kUsage);
  const std::string command = argv[1];
  if (command == "convert") return Convert(argc - 2, argv + 2);
  if (command == "compare") return Compare(argc - 2, argv + 2);
  if (command == "sort") return Sort(argc - 2, argv + 2);
  if (command == "date") return Date(argc - 2, argv + 2);
  if (command == "-h" || command == "--help" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  return Fail("unknown command '" + command + "'; choose one of: convert, compare, sort, date");
}
