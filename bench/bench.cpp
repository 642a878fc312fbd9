// koriva_bench: conversion throughput per format pair on running Malayalam
// text (the corpus that tools/make_corpus.py builds from hunspell-ml).
//
//   koriva_bench CORPUS.txt [REPEATS] [WORDS.txt [KORIVA]]
//
// With WORDS.txt (the word list) it also times TvrCompare on neighbouring
// words, and with the path of the koriva tool, `koriva sort` of the list.
// For each pair the input is first made in the pair's source format from
// the corpus, then converted REPEATS times (default 5); the best time is
// reported as MB/s of source text.  The figures compare across runs and
// machines because the corpus is the same everywhere.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/utf8.h"
#include "service/formats.h"
#include "service/library.h"
#include "tvr_koriva.h"

namespace {

struct Text {
  std::vector<char> data;  // bytes or UTF-16 units, terminated
  size_t bytes = 0;        // size without the terminator
};

bool ReadFile(const char* path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    std::fprintf(stderr, "koriva_bench: cannot read %s\n", path);
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  out = ss.str();
  return true;
}

bool IsUtf16(const char* format) { return tvr::IsUtf16Format(tvr::FindFormat(format)); }

// Converts `in` (in format `from`) to `to`; returns the result.
Text Convert(const Text& in, const char* from, const char* to) {
  const int32_t size = TvrConvert(in.data.data(), from, nullptr, to, 0);
  const size_t unit = IsUtf16(to) ? 2 : 1;
  Text out;
  out.data.assign(static_cast<size_t>(size) * unit, 0);
  const int32_t n = TvrConvert(in.data.data(), from, out.data.data(), to, size);
  out.bytes = static_cast<size_t>(n) * unit;
  return out;
}

Text FromBytes(const std::string& s) {
  Text t;
  t.data.assign(s.begin(), s.end());
  t.data.push_back(0);
  t.bytes = s.size();
  return t;
}

double BestSeconds(const Text& in, const char* from, const char* to, int repeats) {
  const int32_t size = TvrConvert(in.data.data(), from, nullptr, to, 0);
  std::vector<char> out(static_cast<size_t>(size) * (IsUtf16(to) ? 2 : 1));
  double best = 1e30;
  for (int r = 0; r < repeats; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    TvrConvert(in.data.data(), from, out.data(), to, size);
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
  }
  return best;
}

void Report(const char* label, const Text& in, double seconds) {
  std::printf("%-34s %10.1f MB/s  (%zu bytes in %.3f s)\n", label, in.bytes / seconds / 1e6, in.bytes, seconds);
}

// Splits text into its lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// TvrCompare over neighbouring words of the list, as UTF-8 against UTF-8
// and as MALTRANS against UNICODE.
void BenchCompare(const std::vector<std::string>& words, int repeats) {
  std::vector<Text> mal, uni;
  size_t bytes = 0;
  for (const std::string& w : words) {
    const Text t = FromBytes(w);
    mal.push_back(Convert(t, "UTF-8", "MALTRANS"));
    uni.push_back(Convert(t, "UTF-8", "UNICODE"));
    bytes += w.size();
  }
  for (int mixed = 0; mixed < 2; ++mixed) {
    double best = 1e30;
    volatile int32_t sink = 0;
    for (int r = 0; r < repeats; ++r) {
      const auto t0 = std::chrono::steady_clock::now();
      for (size_t i = 1; i < words.size(); ++i)
        sink = sink + (mixed ? TvrCompare(mal[i - 1].data.data(), "MALTRANS", uni[i].data.data(), "UNICODE")
                             : TvrCompare(words[i - 1].c_str(), "UTF-8", words[i].c_str(), "UTF-8"));
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::printf("%-34s %10.2f M pairs/s (%zu pairs in %.3f s, %.1f MB/s of UTF-8)\n",
                mixed ? "TvrCompare MALTRANS vs UNICODE" : "TvrCompare UTF-8 vs UTF-8", (words.size() - 1) / best / 1e6,
                words.size() - 1, best, 2.0 * bytes / best / 1e6);
  }
}

#if !defined(_WIN32)
// Times the koriva tool sorting the whole word list (read from a file,
// output discarded), the way a user runs it.
void BenchSort(const char* koriva, const char* wordsPath, size_t bytes) {
  double best = 1e30;
  for (int r = 0; r < 3; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      execl(koriva, koriva, "sort", wordsPath, static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "koriva_bench: %s sort %s failed\n", koriva, wordsPath);
      return;
    }
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::printf("%-34s %10.1f MB/s  (%zu bytes in %.3f s)\n", "koriva sort (word list)", bytes / best / 1e6, bytes, best);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: koriva_bench CORPUS.txt [REPEATS] [WORDS.txt [KORIVA]]\n");
    return 2;
  }
  const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const char* wordsPath = argc > 3 ? argv[3] : nullptr;
  const char* koriva = argc > 4 ? argv[4] : nullptr;
  std::string corpus, wordList;
  if (!ReadFile(argv[1], corpus) || (wordsPath && !ReadFile(wordsPath, wordList))) return 2;
  if (!tvr::AttachLibrary()) return 1;

  const Text utf8 = FromBytes(corpus);
  const Text unicode = Convert(utf8, "UTF-8", "UNICODE");
  std::printf("corpus %s: %zu bytes UTF-8, %zu bytes UTF-16; best of %d runs\n", argv[1], utf8.bytes, unicode.bytes,
              repeats);

  // Pairs from UNICODE, then back into UNICODE from each format.
  const char* const outputs[] = {"TVRCODE",  "UTF-8",          "COLLCODE",      "ANSI",   "MALTRANS",
                                 "ISO15919", "ISO15919_UTF_8", "ISO15919_ANSI", "BRAILLE"};
  for (const char* to : outputs) {
    char label[64];
    std::snprintf(label, sizeof label, "UNICODE -> %s", to);
    Report(label, unicode, BestSeconds(unicode, "UNICODE", to, repeats));
  }
  const char* const inputs[] = {"TVRCODE",  "UTF-8",          "COLLCODE",     "ANSI",
                                "MALTRANS", "ISO15919",       "ISO15919_UTF_8", "ISO15919_ANSI"};
  for (const char* from : inputs) {
    const Text in = Convert(unicode, "UNICODE", from);
    char label[64];
    std::snprintf(label, sizeof label, "%s -> UNICODE", from);
    Report(label, in, BestSeconds(in, from, "UNICODE", repeats));
  }
  const Text tvr = Convert(unicode, "UNICODE", "TVRCODE");
  Report("TVRCODE -> COLLCODE", tvr, BestSeconds(tvr, "TVRCODE", "COLLCODE", repeats));

  // Keystrokes: the MALTRANS spelling of the corpus is close to what a
  // phonetic-keyboard typist types.
  const Text keys = Convert(unicode, "UNICODE", "MALTRANS");
  Report("TVRKBD -> UNICODE (MALTRANS text)", keys, BestSeconds(keys, "TVRKBD", "UNICODE", repeats));

  // Escapes must cost no more than other text: a text of '#' each of which
  // might begin "#hhhh;".
  const Text hashes = FromBytes(std::string(100000, '#'));
  Report("MALTRANS 100000 '#' -> UNICODE", hashes, BestSeconds(hashes, "MALTRANS", "UNICODE", repeats));
  Report("TVRKBD 100000 '#' -> UNICODE", hashes, BestSeconds(hashes, "TVRKBD", "UNICODE", repeats));

  if (wordsPath) {
    const std::vector<std::string> words = Lines(wordList);
    BenchCompare(words, repeats);
#if !defined(_WIN32)
    if (koriva) BenchSort(koriva, wordsPath, wordList.size());
#endif
  }
  tvr::DetachLibrary();
  return 0;
}
