// roundtrip_report: what each format keeps and loses of real text.
//
// For every text file named (UTF-8, one line of text a line: the word list
// of make_corpus.py, the running text of make_realtext.py), every format
// that can be both written and read goes UNICODE -> format -> UNICODE line
// by line, and BRAILLE is measured by the characters it leaves without a
// cell.  Prints, per format, the lines and words changed and the kinds of
// change (tools/roundtrip_report_kinds.h), as Markdown tables.  Figures
// only: nothing is asserted here.
//
// Usage: roundtrip_report [--set KEY=VALUE]... [--formats F,F,...] [--examples N] FILE...
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "koriva.h"
#include "service/library.h"
#include "tools/roundtrip_report_kinds.h"

namespace {

using roundtrip::Figures;
using roundtrip::Kind;

int Usage() {
  std::fprintf(stderr, "usage: roundtrip_report [--set KEY=VALUE]... [--formats F,F,...] [--examples N] FILE...\n");
  return 2;
}

// False means only that the file could not be opened; an empty file gives true and no lines.
bool ReadLines(const char* path, std::vector<roundtrip::Text>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    // The file is opened as binary, so the carriage return of a CRLF line end is still there on
    // every platform and would otherwise count as text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(roundtrip::FromUtf8(line));
  }
  return true;
}

// A whole of zero gives "0.0%" and avoids the division; 1 of 8 gives "12.5%".
std::string Percent(std::size_t part, std::size_t whole) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f%%", whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return buf;
}

// Prints one table row. The last cell lists only the kinds that occurred, as lines/words, such as
// "separator dropped 3/5; other 1/1". A word can have several kinds, so these counts may add up to
// more than the words changed.
void PrintRow(const char* format, const Figures& f) {
  std::printf("| %s | %zu (%s) | %zu (%s) |", format, f.linesChanged, Percent(f.linesChanged, f.lines).c_str(),
              f.wordsChanged, Percent(f.wordsChanged, f.words).c_str());
  bool first = true;
  for (int k = 0; k < roundtrip::kKindCount; ++k) {
    if (f.linesBy[k] == 0 && f.wordsBy[k] == 0) continue;
    std::printf("%s %s %zu/%zu", first ? "" : ";", roundtrip::Info(static_cast<Kind>(k)).name, f.linesBy[k],
                f.wordsBy[k]);
    first = false;
  }
  // `first` is still true when no kind was printed, and the cell then gets a dash.
  std::printf("%s |\n", first ? " –" : "");
}

// Prints every example still held, so the caller cuts the lists to the wanted length first. For
// BRAILLE the part after the arrow is empty, as nothing is read back.
void PrintExamples(const char* format, const Figures& f) {
  for (int k = 0; k < roundtrip::kKindCount; ++k)
    for (const auto& e : f.examples[k])
      std::printf("    %s, %s: %s -> %s\n", format, roundtrip::Info(static_cast<Kind>(k)).name,
                  roundtrip::ToUtf8(e.first).c_str(), roundtrip::ToUtf8(e.second).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> options, formats;
  std::vector<const char*> files;
  std::size_t examples = 0;
  for (int i = 1; i < argc; ++i) {
    // An option given last, without its value, fails the `i + 1 < argc` test here and ends in the
    // '-' branch below, which prints the usage.
    if (std::strcmp(argv[i], "--set") == 0 && i + 1 < argc) {
      options.push_back(argv[++i]);
    } else if (std::strcmp(argv[i], "--formats") == 0 && i + 1 < argc) {
      std::string list = argv[++i];
      // Empty items are skipped: "A,,B" gives A and B. At the last item `c` is the list's size, so
      // `p` moves past it and the loop ends.
      for (std::size_t p = 0; p <= list.size();) {
        const std::size_t c = std::min(list.find(',', p), list.size());
        if (c > p) formats.push_back(list.substr(p, c - p));
        p = c + 1;
      }
    } else if (std::strcmp(argv[i], "--examples") == 0 && i + 1 < argc) {
      examples = static_cast<std::size_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (argv[i][0] == '-') {
      return Usage();
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.empty()) return Usage();
  if (!tvr::AttachLibrary()) {
    std::fprintf(stderr, "roundtrip_report: the library failed to initialise\n");
    return 1;
  }
  // Only `writable` is asked for, since BRAILLE belongs in the report although it cannot be read
  // back.
  if (formats.empty()) {
    std::size_t n = 0;
    const koriva_format_info* f = koriva_formats(&n);
    for (std::size_t i = 0; i < n; ++i)
      if (f[i].writable) formats.push_back(f[i].name);
  }

  // A file that cannot be read or a format that cannot be opened sets this to 1, and the remaining
  // ones are still reported.
  int status = 0;
  for (const char* path : files) {
    std::vector<roundtrip::Text> lines;
    if (!ReadLines(path, lines)) {
      std::fprintf(stderr, "roundtrip_report: cannot read %s\n", path);
      status = 1;
      continue;
    }
    std::size_t words = 0;
    for (const auto& l : lines) words += roundtrip::SplitWords(l).size();
    std::printf("\n%s: %zu lines, %zu words", path, lines.size(), words);
    for (const std::string& o : options) std::printf(", %s", o.c_str());
    std::printf("\n\n| Format | Lines changed | Words changed | Kinds (lines/words) |\n|---|---|---|---|\n");
    // Figures are kept until the table is complete, because examples printed between its rows
    // would break the Markdown.
    std::vector<std::pair<std::string, Figures>> all;
    for (const std::string& format : formats) {
      bool ok = false;
      const char* name = format.c_str();
      // The name is resolved through the library before comparing, and a null result becomes ""
      // because strcmp must not be given null.
      const bool braille = std::strcmp(koriva_format_name(name) ? koriva_format_name(name) : "", "BRAILLE") == 0;
      Figures f = braille ? roundtrip::BrailleLosses(lines, options, &ok) : roundtrip::RoundTrip(lines, name, options, &ok);
      if (!ok) {
        std::fprintf(stderr, "roundtrip_report: cannot open %s both ways with the options given\n", name);
        status = 1;
        continue;
      }
      PrintRow(name, f);
      all.emplace_back(format, f);
    }
    if (examples > 0) {
      std::printf("\nExamples:\n");
      // Taken by reference so that the shortening applies to the very lists PrintExamples reads.
      for (auto& [format, f] : all) {
        for (auto& e : f.examples)
          if (e.size() > examples) e.resize(examples);
        PrintExamples(format.c_str(), f);
      }
    }
    // Pushes this file's tables out before an error about the next file can reach stderr.
    std::fflush(stdout);
  }
  tvr::DetachLibrary();
  return status;
}
