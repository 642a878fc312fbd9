// koriva: the command-line face of tvr_koriva.
//
//   koriva convert [-f FORMAT] [-t FORMAT] [-o FILE] [-c] [--set KEY=VALUE]... [FILE|-]...
//   koriva formats
//   koriva compare [--format FORMAT | --format1 F --format2 F] TEXT1 TEXT2
//   koriva sort [--format FORMAT] [-r] [-u] [-o FILE] [FILE|-]...
//   koriva date (--from-english | --to-english) [--format FORMAT] [TEXT]
//
// Built on the library's public interface only (koriva.h, tvr_koriva.h).
// The terminal side is always bytes: for the formats that the library
// handles as UTF-16 (UNICODE, COLLCODE, ISO15919) the tool reads and writes
// UTF-8 and converts to and from UTF-16 itself (cli/utf.h).  Conversion
// streams in pieces, so memory stays bounded whatever the input's size.
#include <getopt.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "braille_cells.h"
#include "convert.h"
#include "io.h"
#include "utf.h"
#include "koriva.h"
#include "tvr_koriva.h"

namespace koriva_cli {
namespace {

const char kUsage[] =
    "usage: koriva convert [-f|--from FORMAT] [-t|--to FORMAT] [-o|--output FILE] [-c|--strict]\n"
    "                      [--set KEY=VALUE]... [--unicode-braille] [--atomic-chillu]\n"
    "                      [--progress|--no-progress] [FILE|-]...\n"
    "       koriva formats            (also: koriva -l, koriva --list)\n"
    "       koriva compare [--format FORMAT | --format1 FORMAT --format2 FORMAT] TEXT1 TEXT2\n"
    "       koriva sort [--format FORMAT] [-r] [-u] [-o FILE] [FILE|-]...\n"
    "       koriva date (--from-english | --to-english) [--format FORMAT] [TEXT]\n"
    "       koriva --version | koriva --help | koriva COMMAND --help\n";

const char kIntro[] =
    "koriva converts Malayalam text between the encodings, romanizations and keyboard\n"
    "schemes in which it is typed, stored, printed and sorted.\n"
    "\n"
    "Commands:\n"
    "  convert   convert text from one format to another\n"
    "  formats   list the formats, their names and what each is\n"
    "  compare   order two texts in Malayalam collation order\n"
    "  sort      sort lines in Malayalam collation order\n"
    "  date      translate weekday and month names, AM and PM\n"
    "\n"
    "Exit status: 0 success; 1 characters lost under --strict, or an input or\n"
    "output error; 2 bad use.  See koriva(1).\n";

const char kConvertHelp[] =
    "usage: koriva convert [-f|--from FORMAT] [-t|--to FORMAT] [-o|--output FILE] [-c|--strict]\n"
    "                      [--set KEY=VALUE]... [--unicode-braille] [--atomic-chillu]\n"
    "                      [--progress|--no-progress] [FILE|-]...\n"
    "\n"
    "Converts the FILEs, read in order as one text (\"-\" or none: standard input),\n"
    "from one format to the other.  UNICODE, COLLCODE and ISO15919 are read and\n"
    "written as UTF-8 text; `koriva formats` lists every format and its names.\n"
    "\n"
    "  -f, --from FORMAT     the input's format\n"
    "  -t, --to FORMAT       the output's format\n"
    "  -o, --output FILE     write FILE (only when the conversion succeeds) instead of\n"
    "                        standard output\n"
    "  -c, --strict          fail (exit 1, no FILE written) when characters are lost\n"
    "      --set KEY=VALUE   set a conversion option (below)\n"
    "      --atomic-chillu   the same as --set TVR_KEY_CHILLU=ATOMIC\n"
    "      --unicode-braille with --to BRAILLE: the cells again as Unicode Braille\n"
    "                        patterns, after the Braille ASCII\n"
    "      --progress        a progress bar on a terminal whatever the input's size\n"
    "      --no-progress     no progress bar (the default shows one on a terminal for\n"
    "                        inputs over 16 MB)\n"
    "\n"
    "Characters that the output format cannot carry, and ill-formed UTF-8, are\n"
    "counted: one warning on standard error tells how many and where the first is.\n"
    "\n"
    "Options (--set KEY=VALUE; the first value is the default):\n";

const char kFormatsHelp[] =
    "usage: koriva formats [--names]\n"
    "\n"
    "Lists the formats: name, whether koriva reads (in) and writes (out) it, its text\n"
    "form on the command line, a description and the other names it answers to.\n"
    "Names are matched without regard to case.  --names prints every name and alias,\n"
    "one a line.\n";

const char kCompareHelp[] =
    "usage: koriva compare [--format FORMAT | --format1 FORMAT --format2 FORMAT] TEXT1 TEXT2\n"
    "\n"
    "Prints -1, 0 or 1 as TEXT1 sorts before, with or after TEXT2 in Malayalam\n"
    "collation order.  Each text is in its own format (default UNICODE, given as UTF-8).\n";

const char kSortHelp[] =
    "usage: koriva sort [--format FORMAT] [-r] [-u] [-o FILE] [FILE|-]...\n"
    "\n"
    "Writes the lines of the FILEs (\"-\" or none: standard input) in Malayalam\n"
    "collation order; lines that collate equal keep their order.\n"
    "\n"
    "      --format FORMAT   the lines' format (default UTF-8)\n"
    "  -r, --reverse         the reverse order\n"
    "  -u, --unique          one line of each run of lines that collate equal (the first)\n"
    "  -o, --output FILE     write FILE (only when sorting succeeds) instead of\n"
    "                        standard output\n";

const char kDateHelp[] =
    "usage: koriva date (--from-english | --to-english) [--format FORMAT] [TEXT]\n"
    "\n"
    "Translates English weekday and month names, AM and PM in TEXT (or standard\n"
    "input) into Malayalam words (--from-english), or back (--to-english).\n"
    "\n"
    "      --format FORMAT   the Malayalam side's format (default MALTRANS)\n";

// ---- writing what a command prints ----

// Writes `text` to standard output; the command's exit status.
int Print(const std::string& text, int status = kExitOk) {
  Output out;
  if (!out.Open(nullptr) || !out.Write(text.data(), text.size()) || !out.Commit()) return kExitFailure;
  return status;
}

int Usage(const std::string& message, const char* command) {
  std::string text = message + "\n";
  text += command != nullptr ? std::string("Try 'koriva ") + command + " --help'." : std::string(kUsage);
  return Complain(kExitUsage, text);
}

// ---- formats ----

enum class Role { Read, Write, Compare };

bool Takes(const koriva_format_info& f, Role role) {
  return role == Role::Read ? f.readable != 0 : role == Role::Write ? f.writable != 0 : f.comparable != 0;
}

std::string Choices(Role role) {
  size_t count = 0;
  const koriva_format_info* formats = koriva_formats(&count);
  std::string s;
  for (size_t i = 0; i < count; ++i) {
    if (!Takes(formats[i], role)) continue;
    if (!s.empty()) s += ", ";
    s += formats[i].name;
  }
  return s;
}

const koriva_format_info* Describe(const char* name) {
  const char* canonical = koriva_format_name(name);
  if (canonical == nullptr) return nullptr;
  size_t count = 0;
  const koriva_format_info* formats = koriva_formats(&count);
  for (size_t i = 0; i < count; ++i)
    if (std::strcmp(formats[i].name, canonical) == 0) return &formats[i];
  return nullptr;
}

// The format `name` names in `role`, or false after a usage message.
bool FindFormat(const char* name, Role role, FormatRef& format) {
  format.info = Describe(name);
  if (format.info != nullptr && Takes(*format.info, role)) return true;
  const char* what = role == Role::Read ? "an input format" : role == Role::Write ? "an output format"
                                                                                  : "a format that can be compared";
  const std::string known = format.info == nullptr ? "not a format koriva knows" : std::string("not ") + what;
  Complain(kExitUsage, std::string("'") + name + "' is " + known + "; choose one of: " + Choices(role) +
                           " (koriva formats lists their other names)");
  return false;
}

int Formats(int argc, char** argv) {
  bool names = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") return Print(kFormatsHelp);
    if (arg != "--names") return Usage("unknown argument '" + arg + "' for formats", "formats");
    names = true;
  }
  size_t count = 0;
  const koriva_format_info* formats = koriva_formats(&count);
  std::string text;
  if (!names) {
    char line[256];
    std::snprintf(line, sizeof line, "%-15s %-7s %-17s %s\n", "FORMAT", "USE", "TEXT FORM", "DESCRIPTION");
    text += line;
  }
  for (size_t i = 0; i < count; ++i) {
    const koriva_format_info& f = formats[i];
    // The aliases that are more than the name in another case.
    std::vector<std::string> aliases;
    for (const char* p = f.aliases; *p != 0;) {
      while (*p == ' ') ++p;
      const char* end = p;
      while (*end != 0 && *end != ' ') ++end;
      const std::string alias(p, end);
      if (!alias.empty() && strcasecmp(alias.c_str(), f.name) != 0) aliases.push_back(alias);
      p = end;
    }
    if (names) {
      for (const std::string& alias : aliases) text += alias + "\n";
      text += std::string(f.name) + "\n";
      continue;
    }
    const char* use = f.readable && f.writable ? "in out" : f.readable ? "in" : "out";
    char line[512];
    std::snprintf(line, sizeof line, "%-15s %-7s %-17s %s\n", f.name, use, f.text_form, f.description);
    text += line;
    if (aliases.empty()) continue;
    text += std::string(15 + 1 + 7 + 1 + 17 + 1, ' ') + "also:";
    for (const std::string& alias : aliases) text += " " + alias;
    text += "\n";
  }
  return Print(text);
}

// ---- options ----

// What `koriva COMMAND --help` says about --set.
std::string OptionsHelp() {
  size_t count = 0;
  const koriva_option_info* options = koriva_options(&count);
  std::string s;
  for (size_t i = 0; i < count; ++i) {
    char line[512];
    std::snprintf(line, sizeof line, "  %-20s %s\n  %-20s   %s\n", options[i].key, options[i].values, "",
                  options[i].description);
    s += line;
  }
  return s;
}

// Sets KEY=VALUE on `stream`; false after a usage message naming what is valid.
bool SetOption(koriva_stream* stream, const std::string& key, const std::string& value, const char* spelled) {
  size_t count = 0;
  const koriva_option_info* options = koriva_options(&count);
  // Keys, like values, are taken without regard to case.
  const char* canonical = key.c_str();
  for (size_t i = 0; i < count; ++i)
    if (strcasecmp(options[i].key, canonical) == 0) canonical = options[i].key;
  if (koriva_set(stream, canonical, value.c_str()) == 0) return true;
  std::string keys;
  for (size_t i = 0; i < count; ++i) {
    if (strcasecmp(options[i].key, key.c_str()) == 0) {
      Usage(std::string(spelled) + ": '" + value + "' is not a value of " + options[i].key + "; choose one of: " +
                options[i].values,
            "convert");
      return false;
    }
    keys += (keys.empty() ? "" : ", ") + std::string(options[i].key);
  }
  Usage(std::string(spelled) + ": this library (" + koriva_version() + ") has no option " + key +
            "; the options are: " + keys,
        "convert");
  return false;
}

// The long and short options of one command, read with getopt_long.
struct Parsed {
  int code;           // the option's code, or 0 for an operand
  const char* value;  // its argument, or the operand
};

// Reads `argv` (argv[0] the command) into options and operands; false after
// a usage message.  getopt_long takes "--from=X" and "--from X", "-fX" and
// "-f X", "-ru", options after operands, and "--" before operands that
// start with "-".
bool ParseOptions(int argc, char** argv, const char* command, const char* shorts, const option* longs,
                  std::vector<Parsed>& parsed) {
  optind = 0;  // start afresh
  opterr = 0;
  const std::string optstring = std::string(":") + shorts;
  for (;;) {
    const int c = getopt_long(argc, argv, optstring.c_str(), longs, nullptr);
    if (c == -1) break;
    if (c == '?') {
      // An unknown long option (optopt 0), a long option given a value it
      // does not take, or an unknown letter.
      const std::string last = argv[optind - 1];
      if (optopt != 0 && last.rfind("--", 0) == 0 && last.find('=') != std::string::npos) {
        Usage("option " + last.substr(0, last.find('=')) + " takes no value", command);
      } else {
        const std::string name = optopt != 0 ? std::string("-") + static_cast<char>(optopt) : last;
        Usage("unknown option '" + name + "' for " + command, command);
      }
      return false;
    }
    if (c == ':') {
      std::string name = argv[optind - 1];
      name = name.substr(0, name.find('='));
      Usage("option " + name + " needs a value", command);
      return false;
    }
    parsed.push_back({c, optarg});
  }
  for (int i = optind; i < argc; ++i) parsed.push_back({0, argv[i]});
  return true;
}

// ---- input checks ----

// Whether the start of a file shows UTF-16: a byte-order mark (when
// `mark` counts), or zero bytes in every other place.
bool LooksLikeUtf16(const unsigned char* p, size_t n, bool mark) {
  if (mark && n >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) return true;
  const size_t k = std::min<size_t>(n, 64) & ~static_cast<size_t>(1);
  if (k < 2) return false;
  bool zeroEven = true, zeroOdd = true, anyEven = false, anyOdd = false;
  for (size_t i = 0; i < k; i += 2) {
    zeroEven = zeroEven && p[i] == 0, anyEven = anyEven || p[i] != 0;
    zeroOdd = zeroOdd && p[i + 1] == 0, anyOdd = anyOdd || p[i + 1] != 0;
  }
  return (zeroEven && anyOdd) || (zeroOdd && anyEven);
}

// Checks the start of a file read as `format` and returns how many bytes
// to skip (a UTF-8 byte-order mark), or -1 after a message.
int CheckStart(const unsigned char* p, size_t n, FormatRef format, const std::string& name) {
  if (LooksLikeUtf16(p, n, !format.any_bytes())) {
    Complain(kExitUsage, name +
                             " looks like UTF-16: convert it to UTF-8 first, for example with iconv -f UTF-16 -t "
                             "UTF-8");
    return -1;
  }
  if (format.utf8_text() && n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return 3;
  return 0;
}

std::string Where(const Place& place, const InputFiles& files) {
  return "line " + std::to_string(place.line) + ", column " + std::to_string(place.column) + " of " +
         files.name_of(place.file);
}

// ---- convert ----

enum : int {
  kOptSet = 1000,
  kOptUnicodeBraille,
  kOptAtomicChillu,
  kOptProgress,
  kOptNoProgress,
  kOptFormat,
  kOptFormat1,
  kOptFormat2,
  kOptFromEnglish,
  kOptToEnglish,
};

struct StreamCloser {
  void operator()(koriva_stream* s) const { koriva_close(s); }
};
using Stream = std::unique_ptr<koriva_stream, StreamCloser>;

// Where convert's output goes: the output, and the Unicode Braille cells
// spooled to a temporary file until the Braille ASCII is written.
struct ConvertSink {
  Output* out;
  std::FILE* cells;  // or nullptr
  bool failed_cells = false;
};

bool WriteConverted(void* context, const unsigned char* data, size_t n) {
  ConvertSink& sink = *static_cast<ConvertSink*>(context);
  if (sink.cells != nullptr) {
    unsigned char utf8[4 * 1024];
    for (size_t i = 0; i < n;) {
      unsigned char* p = utf8;
      for (; i < n && p + 4 <= utf8 + sizeof utf8; ++i) p = PutUtf8(p, BrailleCell(data[i]));
      if (std::fwrite(utf8, 1, static_cast<size_t>(p - utf8), sink.cells) != static_cast<size_t>(p - utf8)) {
        Complain(kExitFailure, std::string("cannot spool the Braille cells: ") + std::strerror(errno));
        return false;
      }
    }
  }
  return sink.out->Write(data, n);
}

// Appends the spooled cells after the Braille ASCII, on a line of their own.
bool AppendCells(Output& out, std::FILE* cells) {
  if (std::fflush(cells) != 0 || std::fseek(cells, 0, SEEK_SET) != 0) {
    Complain(kExitFailure, std::string("cannot read back the Braille cells: ") + std::strerror(errno));
    return false;
  }
  if (!out.empty() && !out.ends_line() && !out.Write("\n", 1)) return false;
  unsigned char buf[64 * 1024];
  for (size_t k; (k = std::fread(buf, 1, sizeof buf, cells)) > 0;)
    if (!out.Write(buf, k)) return false;
  return true;
}

std::string Plural(uint64_t n, const char* one) {
  return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

int Convert(int argc, char** argv) {
  static const option longs[] = {
      {"from", required_argument, nullptr, 'f'},
      {"to", required_argument, nullptr, 't'},
      {"output", required_argument, nullptr, 'o'},
      {"strict", no_argument, nullptr, 'c'},
      {"set", required_argument, nullptr, kOptSet},
      {"unicode-braille", no_argument, nullptr, kOptUnicodeBraille},
      {"atomic-chillu", no_argument, nullptr, kOptAtomicChillu},
      {"progress", no_argument, nullptr, kOptProgress},
      {"no-progress", no_argument, nullptr, kOptNoProgress},
      {"help", no_argument, nullptr, 'h'},
      {nullptr, 0, nullptr, 0},
  };
  std::vector<Parsed> parsed;
  if (!ParseOptions(argc, argv, "convert", "f:t:o:ch", longs, parsed)) return kExitUsage;
  const char* from = nullptr;
  const char* to = nullptr;
  const char* output = nullptr;
  bool strict = false, unicodeBraille = false;
  int progress = -1;  // -1 when the input is large, 0 never, 1 always (on a terminal)
  std::vector<std::pair<std::string, const char*>> settings;  // KEY=VALUE, as spelled
  std::vector<std::string> files;
  for (const Parsed& p : parsed) {
    switch (p.code) {
      case 'h': return Print(kConvertHelp + OptionsHelp());
      case 'f': from = p.value; break;
      case 't': to = p.value; break;
      case 'o': output = p.value; break;
      case 'c': strict = true; break;
      case kOptSet: settings.emplace_back(p.value, "--set"); break;
      case kOptAtomicChillu: settings.emplace_back("TVR_KEY_CHILLU=ATOMIC", "--atomic-chillu"); break;
      case kOptUnicodeBraille: unicodeBraille = true; break;
      case kOptProgress: progress = 1; break;
      case kOptNoProgress: progress = 0; break;
      default: files.push_back(p.value); break;
    }
  }
  if (from == nullptr || to == nullptr) return Usage("convert needs --from and --to", "convert");
  FormatRef in, out;
  if (!FindFormat(from, Role::Read, in) || !FindFormat(to, Role::Write, out)) return kExitUsage;
  if (unicodeBraille && std::strcmp(out.name(), "BRAILLE") != 0)
    return Usage("--unicode-braille needs --to BRAILLE", "convert");
  Stream stream(koriva_open(in.name(), out.name()));
  if (!stream) return Complain(kExitFailure, "cannot open a conversion stream (out of memory?)");
  for (const auto& s : settings) {
    const size_t eq = s.first.find('=');
    if (eq == std::string::npos || eq == 0)
      return Usage(std::string(s.second) + " needs KEY=VALUE, got '" + s.first + "'", "convert");
    if (!SetOption(stream.get(), s.first.substr(0, eq), s.first.substr(eq + 1), s.second)) return kExitUsage;
  }

  InputFiles inputs(files);
  Output sinkOut;
  if (!sinkOut.Open(output)) return kExitFailure;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> cells(unicodeBraille ? std::tmpfile() : nullptr, std::fclose);
  if (unicodeBraille && !cells)
    return Complain(kExitFailure, std::string("cannot make a temporary file: ") + std::strerror(errno));
  ConvertSink sink{&sinkOut, cells.get()};
  Converter converter(stream.get(), in, out, WriteConverted, &sink);
  Progress bar(progress, inputs.total_size());

  // Places::kKept pieces in turn, so that the converter can place an
  // offset in any of the last few.
  std::vector<unsigned char> ring(Places::kKept * kPiece);
  int slot = 0;
  uint64_t read = 0;
  int status = kExitOk;
  for (;;) {
    unsigned char* piece = ring.data() + static_cast<size_t>(slot) * kPiece;
    const long n = inputs.Read(piece, kPiece);
    if (n < 0) return kExitFailure;
    if (n == 0) break;
    slot = (slot + 1) % Places::kKept;
    read += static_cast<uint64_t>(n);
    size_t skip = 0;
    if (inputs.starts_file()) {
      const int k = CheckStart(piece, static_cast<size_t>(n), in, inputs.name());
      if (k < 0) return kExitUsage;
      skip = static_cast<size_t>(k);
      converter.StartFile(inputs.file_index());
    }
    status = converter.Feed(piece + skip, static_cast<size_t>(n) - skip, false);
    if (status != kExitOk) break;
    if (!sinkOut.Flush()) return kExitFailure;
    bar.Update(read);
  }
  if (status == kExitOk) status = converter.Feed(nullptr, 0, true);
  bar.Finish(read);
  if (status == kExitUsage) {
    const Loss& z = converter.zero();
    return Complain(kExitUsage, (z.placed ? Where(z.place, inputs) + ": " : std::string()) +
                                    "a zero byte, which no format can carry (is the input text?)");
  }
  if (status != kExitOk) return status;
  if (cells && !AppendCells(sinkOut, cells.get())) return kExitFailure;

  const uint64_t lost = converter.lost();
  if (lost > 0) {
    const Loss& first = converter.first_loss();
    std::string message = (strict ? "" : "warning: ") + Plural(lost, "character") + " lost";
    if (first.known) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(first.character));
      message += "; the first, ";
      message += code;
      message += first.character == 0xFFFD ? " (ill-formed UTF-8)" : std::string(" (not in ") + out.name() + ")";
      message += first.placed ? ", at " + Where(first.place, inputs)
                              : ", at offset " + std::to_string(first.at) + " of the text";
    } else {
      message += std::string(" (surrogates without partner in the ") + out.name() + " output)";
    }
    if (strict) {
      // Standard output has had most of the text already: it gets the
      // rest, and the status says what happened.
      if (output == nullptr) {
        if (!sinkOut.Commit()) return kExitFailure;
      } else {
        message += "; " + std::string(output) + " not written";
        sinkOut.Discard();
      }
      return Complain(kExitFailure, message);
    }
    Complain(kExitOk, message);
  }
  return sinkOut.Commit() ? kExitOk : kExitFailure;
}

// ---- compare ----

// `text` as the library takes it for `format`: the bytes, or UTF-16
// decoded from UTF-8; zero-terminated.
struct LibraryText {
  std::string bytes;
  std::u16string units;
  bool utf16 = false;

  LibraryText(FormatRef format, const char* text, size_t n) : utf16(format.utf16()) {
    if (!utf16) {
      bytes.assign(text, n);
      return;
    }
    units.resize(Utf8ToUtf16::Room(n));
    Utf8ToUtf16 decoder;
    units.resize(decoder.Decode(reinterpret_cast<const unsigned char*>(text), n, true, &units[0]));
  }
  const void* data() const { return utf16 ? static_cast<const void*>(units.c_str()) : bytes.c_str(); }
};

int Compare(int argc, char** argv) {
  static const option longs[] = {
      {"format", required_argument, nullptr, kOptFormat},
      {"format1", required_argument, nullptr, kOptFormat1},
      {"format2", required_argument, nullptr, kOptFormat2},
      {"help", no_argument, nullptr, 'h'},
      {nullptr, 0, nullptr, 0},
  };
  std::vector<Parsed> parsed;
  if (!ParseOptions(argc, argv, "compare", "h", longs, parsed)) return kExitUsage;
  const char* format1 = "UNICODE";
  const char* format2 = "UNICODE";
  std::vector<const char*> texts;
  for (const Parsed& p : parsed) {
    switch (p.code) {
      case 'h': return Print(kCompareHelp);
      case kOptFormat: format1 = format2 = p.value; break;
      case kOptFormat1: format1 = p.value; break;
      case kOptFormat2: format2 = p.value; break;
      default: texts.push_back(p.value); break;
    }
  }
  if (texts.size() != 2) return Usage("compare needs two texts", "compare");
  FormatRef f1, f2;
  if (!FindFormat(format1, Role::Compare, f1) || !FindFormat(format2, Role::Compare, f2)) return kExitUsage;
  const LibraryText t1(f1, texts[0], std::strlen(texts[0])), t2(f2, texts[1], std::strlen(texts[1]));
  const int order = koriva_compare(t1.data(), f1.name(), t2.data(), f2.name());
  if (order < -1) return Complain(kExitFailure, "the library cannot compare these texts");
  return Print(std::to_string(order) + "\n");
}

// ---- sort ----

// A sort's big array, left uninitialised.  One of a few megabytes lies on
// huge pages where the system gives them on request: a page fault for each
// of its small pages costs more than the work done on that page.
template <typename T>
class BigArray {
 public:
  explicit BigArray(size_t count) {
    size_t bytes = std::max<size_t>(1, count) * sizeof(T);
    if (bytes >= kHuge / 2) {
      bytes = (bytes + kHuge - 1) / kHuge * kHuge;
      data_ = static_cast<T*>(std::aligned_alloc(kHuge, bytes));
#ifdef MADV_HUGEPAGE
      if (data_ != nullptr) madvise(data_, bytes, MADV_HUGEPAGE);
#endif
    } else {
      data_ = static_cast<T*>(std::malloc(bytes));
    }
    if (data_ == nullptr) throw std::bad_alloc();
  }
  ~BigArray() { std::free(data_); }
  BigArray(const BigArray&) = delete;
  BigArray& operator=(const BigArray&) = delete;
  T* get() const { return data_; }
  T& operator[](size_t i) const { return data_[i]; }

 private:
  static constexpr size_t kHuge = size_t{2} << 20;
  T* data_ = nullptr;
};

// The threads of a sort wait here for one another between its steps.
class Barrier {
 public:
  explicit Barrier(size_t count) : count_(count) {}
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    const size_t generation = generation_;
    if (++waiting_ == count_) {
      waiting_ = 0;
      ++generation_;
      all_came_.notify_all();
      return;
    }
    all_came_.wait(lock, [&] { return generation_ != generation; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable all_came_;
  const size_t count_;
  size_t waiting_ = 0, generation_ = 0;
};

int Sort(int argc, char** argv) {
  static const option longs[] = {
      {"format", required_argument, nullptr, kOptFormat},
      {"reverse", no_argument, nullptr, 'r'},
      {"unique", no_argument, nullptr, 'u'},
      {"output", required_argument, nullptr, 'o'},
      {"help", no_argument, nullptr, 'h'},
      {nullptr, 0, nullptr, 0},
  };
  std::vector<Parsed> parsed;
  if (!ParseOptions(argc, argv, "sort", "ruo:h", longs, parsed)) return kExitUsage;
  const char* formatName = "UTF-8";
  const char* output = nullptr;
  bool reverse = false, unique = false;
  std::vector<std::string> files;
  for (const Parsed& p : parsed) {
    switch (p.code) {
      case 'h': return Print(kSortHelp);
      case kOptFormat: formatName = p.value; break;
      case 'r': reverse = true; break;
      case 'u': unique = true; break;
      case 'o': output = p.value; break;
      default: files.push_back(p.value); break;
    }
  }
  FormatRef format;
  if (!FindFormat(formatName, Role::Compare, format)) return kExitUsage;

  // Every file's lines, each file ending in a line feed, read straight
  // into one buffer (grown only when the sizes are not known).
  InputFiles inputs(files);
  // The library readies its tables (on its first key) while the text is read.
  struct Joined {
    std::thread thread;
    ~Joined() {
      if (thread.joinable()) thread.join();
    }
  } warm;
  if (inputs.total_size() != 0)
    warm.thread = std::thread([&format] {
      static const uint32_t kNothing = 0;  // an empty text in any unit
      unsigned char key[16];
      koriva_sort_key(&kNothing, format.name(), key, sizeof key);
    });
  const bool sized = inputs.total_size() > 0;
  size_t room = sized ? static_cast<size_t>(inputs.total_size()) + files.size() + 8 : kPiece, size = 0;
  std::unique_ptr<BigArray<char>> buffer(new BigArray<char>(room));
  for (;;) {
    if (room - size < (sized ? 8 : kPiece / 2)) {
      std::unique_ptr<BigArray<char>> larger(new BigArray<char>(2 * room));
      std::memcpy(larger->get(), buffer->get(), size);
      buffer = std::move(larger);
      room *= 2;
    }
    unsigned char* at = reinterpret_cast<unsigned char*>(buffer->get() + size);
    const long n = inputs.Read(at, room - size - 1);  // a byte kept for a line feed between files
    if (n < 0) return kExitFailure;
    if (n == 0) break;
    size_t got = static_cast<size_t>(n);
    if (inputs.starts_file()) {
      const int k = CheckStart(at, got, format, inputs.name());
      if (k < 0) return kExitUsage;
      const size_t feed = size > 0 && (*buffer)[size - 1] != '\n';
      got -= static_cast<size_t>(k);
      std::memmove(at + feed, at + k, got);
      if (feed) *at = '\n';
      got += feed;
    }
    size += got;
  }
  char* const all = buffer->get();
  all[size] = '\0';  // the last line's terminator when it has no line feed
  const char* const zero = static_cast<const char*>(std::memchr(all, '\0', size));
  if (zero != nullptr)
    return Complain(kExitUsage, "line " + std::to_string(std::count(static_cast<const char*>(all), zero, '\n') + 1) +
                                    ": a zero byte, which no format can carry (is the input text?)");

  // The text is cut at line feeds into a part per thread (one for a short
  // text).  Each thread makes its lines' records and sort keys, the keys in
  // an arena of its own that the library writes into (grown, and the key
  // made again, only when a key does not fit).  A sample of every part's
  // keys gives the bounds of as many buckets, by the keys' first eight
  // bytes (so equal keys share a bucket); each thread moves its records into
  // their buckets, sorts one bucket and copies its lines into the output in
  // place.  Records order by key, then by the line's offset, so that equal
  // keys keep the order of their lines in either direction, as a stable sort
  // would.  A byte format's line goes to the library in place, its line feed
  // made its terminator (lines are written by offset and length).  The big
  // buffers are left uninitialised for the threads to fill.
  struct Record {
    uint64_t head;             // the key's first eight bytes, most significant first
    const unsigned char* key;  // the key's bytes after those
    size_t keyLength, text, length;
  };
  auto order = [reverse](const Record& a, const Record& b) {
    if (a.head != b.head) return (a.head < b.head) != reverse;
    const size_t n = std::min(a.keyLength, b.keyLength);
    int c = n > 8 ? std::memcmp(a.key, b.key, n - 8) : 0;
    if (c == 0) c = (a.keyLength > b.keyLength) - (a.keyLength < b.keyLength);
    return c != 0 ? (c < 0) != reverse : a.text < b.text;
  };
  auto sameKey = [](const Record& a, const Record& b) {
    return a.head == b.head && a.keyLength == b.keyLength &&
           (a.keyLength <= 8 || std::memcmp(a.key, b.key, a.keyLength - 8) == 0);
  };
  // A piece of the text, and a bucket of the sorted records, as the
  // threads take them in turn (a thread slowed down takes fewer).
  struct Chunk {
    size_t from = 0, to = 0;      // its text
    size_t first = 0, count = 0;  // its records
    std::unique_ptr<unsigned char[]> larger, bucket;  // its keys when the arena is too small; its records' buckets
    std::vector<uint64_t> sample;
    std::vector<size_t> counts;  // its records in each bucket
    size_t bytes = 0;            // as a bucket: the bytes of its lines written
  };
  constexpr size_t kSample = 16, kSlack = 4096;
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t parts = std::max<size_t>(1, std::min<size_t>({8, cores, size >> 19}));
  const size_t chunks = parts == 1 ? 1 : 4 * parts;
  std::vector<Chunk> chunk(chunks);
  for (size_t c = 0; c < chunks; ++c) {
    chunk[c].from = c == 0 ? 0 : chunk[c - 1].to;
    const size_t from = std::max(chunk[c].from, size / chunks * (c + 1));
    const void* feed = c + 1 == chunks || from >= size ? nullptr : std::memchr(all + from, '\n', size - from);
    chunk[c].to = feed == nullptr ? size : static_cast<const char*>(feed) - all + 1;
  }
  // The keys' arena holds every chunk's text length and some slack: a key
  // is mostly shorter than its line.
  BigArray<unsigned char> arena(size + kSlack * chunks);
  BigArray<char> text(size + 1);
  std::unique_ptr<BigArray<Record>> records, sorted;
  std::vector<size_t> bucketFirst(chunks + 1, 0);
  Barrier barrier(parts);
  std::atomic<size_t> next[5] = {};
  auto each = [&](std::atomic<size_t>& taken, const std::function<void(size_t)>& f) {
    for (size_t c; (c = taken++) < chunks;) f(c);
  };
  auto work = [&](size_t t) {
    each(next[0], [&](size_t c) {
      Chunk& p = chunk[c];
      p.count = static_cast<size_t>(std::count(all + p.from, all + p.to, '\n')) +
                (p.to == size && p.from != p.to && all[size - 1] != '\n');
    });
    barrier.Wait();
    if (t == 0) {
      size_t count = 0;
      for (Chunk& q : chunk) {
        q.first = count;
        count += q.count;
      }
      records.reset(new BigArray<Record>(count));
      sorted.reset(new BigArray<Record>(count));
    }
    barrier.Wait();

    each(next[1], [&](size_t c) {
      Chunk& p = chunk[c];
      size_t room = p.to - p.from + kSlack, used = 0;
      unsigned char* keys = arena.get() + p.from + kSlack * c;
      Record* const run = records->get() + p.first;
      Record* r = run;
      for (size_t start = p.from; start < p.to; ++r) {
        const void* feed = std::memchr(all + start, '\n', size - start);
        const size_t end = feed == nullptr ? size : static_cast<const char*>(feed) - all;
        if (end < size && !format.utf16()) all[end] = '\0';
        const char* bytes = all + start;
        LibraryText copy(format, bytes, format.utf16() ? end - start : 0);
        const void* line = format.utf16() ? copy.data() : bytes;
        size_t k = koriva_sort_key(line, format.name(), keys + used, room - used);
        if (k > room - used) {
          room = 2 * room + k;
          std::unique_ptr<unsigned char[]> larger(new unsigned char[room]);
          std::memcpy(larger.get(), keys, used);
          p.larger = std::move(larger);
          keys = p.larger.get();
          k = koriva_sort_key(line, format.name(), keys + used, room - used);
        }
        uint64_t head = 0;
        for (size_t j = 0; j < 8; ++j) head = head << 8 | (j < k ? keys[used + j] : 0u);
        *r = {head, nullptr, k, start, end - start};
        used += k;
        start = end + 1;
      }
      // The keys no longer move: they lie in the records' order.
      size_t at = 0;
      for (Record* q = run; q != r; ++q) {
        q->key = keys + at + 8;
        at += q->keyLength;
      }
      const size_t samples = std::min(kSample, p.count);
      for (size_t i = 0; i < samples; ++i) p.sample.push_back(run[i * p.count / samples].head);
    });
    barrier.Wait();

    // Every thread finds the same bounds; the last buckets come first in reverse.
    std::vector<uint64_t> sample;
    for (const Chunk& q : chunk) sample.insert(sample.end(), q.sample.begin(), q.sample.end());
    std::sort(sample.begin(), sample.end());
    std::vector<uint64_t> bounds(chunks - 1, 0);
    for (size_t j = 0; j + 1 < chunks && !sample.empty(); ++j) bounds[j] = sample[(j + 1) * sample.size() / chunks];
    each(next[2], [&](size_t c) {
      Chunk& p = chunk[c];
      p.bucket.reset(new unsigned char[std::max<size_t>(1, p.count)]);
      p.counts.assign(chunks, 0);
      const Record* const run = records->get() + p.first;
      for (size_t i = 0; i < p.count; ++i) {
        size_t b = static_cast<size_t>(std::upper_bound(bounds.begin(), bounds.end(), run[i].head) - bounds.begin());
        if (reverse) b = chunks - 1 - b;
        p.bucket[i] = static_cast<unsigned char>(b);
        ++p.counts[b];
      }
    });
    barrier.Wait();

    // Where each chunk's records go in each bucket (every thread finds the
    // same), and where the buckets lie.
    std::vector<size_t> place(chunks * chunks, 0);
    for (size_t b = 0, at = 0; b < chunks; ++b) {
      if (t == 0) bucketFirst[b] = at;
      for (size_t q = 0; q < chunks; ++q) {
        place[q * chunks + b] = at;
        at += chunk[q].counts[b];
      }
      if (t == 0) bucketFirst[b + 1] = at;
    }
    Record* const out = sorted->get();
    each(next[3], [&](size_t c) {
      const Chunk& p = chunk[c];
      const Record* const run = records->get() + p.first;
      size_t* const to = place.data() + c * chunks;
      for (size_t i = 0; i < p.count; ++i) out[to[p.bucket[i]]++] = run[i];
    });
    barrier.Wait();

    // A bucket's first line is always kept: equal keys share a bucket.
    each(next[4], [&](size_t b) {
      const size_t first = bucketFirst[b], last = bucketFirst[b + 1];
      std::sort(out + first, out + last, order);
      size_t bytes = 0;
      for (size_t i = first; i < last; ++i)
        if (!unique || i == first || !sameKey(out[i - 1], out[i])) bytes += out[i].length + 1;
      chunk[b].bytes = bytes;
    });
    barrier.Wait();

    for (size_t b = t; b < chunks; b += parts) {
      char* write = text.get();
      for (size_t q = 0; q < b; ++q) write += chunk[q].bytes;
      for (size_t i = bucketFirst[b]; i < bucketFirst[b + 1]; ++i) {
        if (unique && i != bucketFirst[b] && sameKey(out[i - 1], out[i])) continue;
        std::memcpy(write, all + out[i].text, out[i].length);
        write += out[i].length;
        *write++ = '\n';
      }
    }
  };
  std::vector<std::thread> workers;
  for (size_t t = 1; t < parts; ++t) workers.emplace_back(work, t);
  work(0);
  for (std::thread& w : workers) w.join();
  size_t bytes = 0;
  for (const Chunk& p : chunk) bytes += p.bytes;

  Output out;
  if (!out.Open(output)) return kExitFailure;
  if (!out.Write(text.get(), bytes)) return kExitFailure;
  return out.Commit() ? kExitOk : kExitFailure;
}

// ---- date ----

int Date(int argc, char** argv) {
  static const option longs[] = {
      {"from-english", no_argument, nullptr, kOptFromEnglish},
      {"to-english", no_argument, nullptr, kOptToEnglish},
      {"format", required_argument, nullptr, kOptFormat},
      {"help", no_argument, nullptr, 'h'},
      {nullptr, 0, nullptr, 0},
  };
  std::vector<Parsed> parsed;
  if (!ParseOptions(argc, argv, "date", "h", longs, parsed)) return kExitUsage;
  int fromEnglish = -1;
  const char* formatName = nullptr;
  std::vector<const char*> texts;
  for (const Parsed& p : parsed) {
    switch (p.code) {
      case 'h': return Print(kDateHelp);
      case kOptFromEnglish: fromEnglish = 1; break;
      case kOptToEnglish: fromEnglish = 0; break;
      case kOptFormat: formatName = p.value; break;
      default: texts.push_back(p.value); break;
    }
  }
  if (fromEnglish < 0) return Usage("date needs --from-english or --to-english", "date");
  if (texts.size() > 1) return Usage("date takes one text (quote it)", "date");
  FormatRef maltrans, format;
  maltrans.info = Describe("MALTRANS");
  if (formatName != nullptr && !FindFormat(formatName, fromEnglish ? Role::Write : Role::Read, format))
    return kExitUsage;

  std::string input;
  if (!texts.empty()) {
    input = texts[0];
  } else {
    InputFiles stdinOnly({});
    std::vector<unsigned char> piece(kPiece);
    for (long n; (n = stdinOnly.Read(piece.data(), piece.size())) != 0;) {
      if (n < 0) return kExitFailure;
      input.append(reinterpret_cast<const char*>(piece.data()), static_cast<size_t>(n));
    }
  }
  if (input.find('\0') != std::string::npos)
    return Complain(kExitUsage, "the text holds a zero byte, which no format can carry");

  // The Malayalam side in another format goes through MALTRANS; the
  // digits of a date are Western digits, kept as they are where the
  // library offers that.
  auto through = [](const std::string& text, FormatRef a, FormatRef b, std::string& result) {
    Stream s(koriva_open(a.name(), b.name()));
    if (!s) return Complain(kExitFailure, "cannot open a conversion stream") == kExitOk;
    koriva_set(s.get(), "TVR_KEY_DIGITS", "WESTERN");
    return ConvertSmall(s.get(), text, a, b, result);
  };
  if (!fromEnglish && format.info != nullptr) {
    std::string maltransText;
    if (!through(input, format, maltrans, maltransText)) return kExitFailure;
    input.swap(maltransText);
  }
  // From English a word grows at most fourfold ("AM" becomes "pUrvAhna");
  // into English the text is first respelled in MALTRANS, which may grow
  // it as a conversion would.
  const size_t capacity = input.size() * 20 + 4096;
  if (capacity > 0x7FFFFFFF) return Complain(kExitUsage, "the text is too large to translate");
  std::string result(capacity, '\0');
  result.resize(static_cast<size_t>(
      TvrDateConvert(input.c_str(), fromEnglish, &result[0], static_cast<int32_t>(capacity))));
  if (fromEnglish && format.info != nullptr) {
    std::string converted;
    if (!through(result, maltrans, format, converted)) return kExitFailure;
    result.swap(converted);
  }
  if (result.empty() || result.back() != '\n') result += '\n';
  return Print(result);
}

}  // namespace
}  // namespace koriva_cli

int main(int argc, char** argv) {
  using namespace koriva_cli;
  if (argc < 2) return Usage("no command given", nullptr);
  const std::string command = argv[1];
  if (command == "convert") return Convert(argc - 1, argv + 1);
  if (command == "formats" || command == "-l" || command == "--list") return Formats(argc - 1, argv + 1);
  if (command == "compare") return Compare(argc - 1, argv + 1);
  if (command == "sort") return Sort(argc - 1, argv + 1);
  if (command == "date") return Date(argc - 1, argv + 1);
  if (command == "-h" || command == "--help" || command == "help") return Print(std::string(kUsage) + "\n" + kIntro);
  if (command == "--version" || command == "-V") return Print(std::string("koriva ") + koriva_version() + "\n");
  return Usage("unknown command '" + command + "'; choose one of: convert, formats, compare, sort, date", nullptr);
}
