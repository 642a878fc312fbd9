// koriva_bench: conversion throughput per format pair on running Malayalam
// text (the corpus that tools/make_corpus.py builds from hunspell-ml).
//
//   koriva_bench CORPUS.txt [REPEATS]
//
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

#include "platform/utf8.h"
#include "service/formats.h"
#include "service/library.h"
#include "tvr_koriva.h"

namespace {

struct Text {
  std::vector<char> data;  // bytes or UTF-16 units, terminated
  size_t bytes = 0;        // size without the terminator
};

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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: koriva_bench CORPUS.txt [REPEATS]\n");
    return 2;
  }
  const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::ifstream f(argv[1], std::ios::binary);
  if (!f) {
    std::fprintf(stderr, "koriva_bench: cannot read %s\n", argv[1]);
    return 2;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  if (!tvr::AttachLibrary()) return 1;

  const Text utf8 = FromBytes(ss.str());
  const Text unicode = Convert(utf8, "UTF-8", "UNICODE");
  std::printf("corpus %s: %zu bytes UTF-8, %zu bytes UTF-16; best of %d runs\n", argv[1], utf8.bytes, unicode.bytes,
              repeats);

  // Pairs from UNICODE, then back into UNICODE from each format.
  const char* const outputs[] = {"TVRCODE", "UTF-8", "COLLCODE", "ANSI", "MALTRANS", "ISO15919", "ISO15919_UTF_8", "ISO15919_ANSI", "BRAILLE"};
  for (const char* to : outputs) {
    char label[64];
    std::snprintf(label, sizeof label, "UNICODE -> %s", to);
    Report(label, unicode, BestSeconds(unicode, "UNICODE", to, repeats));
  }
  const char* const inputs[] = {"TVRCODE", "UTF-8", "COLLCODE", "ANSI", "MALTRANS", "ISO15919", "ISO15919_UTF_8", "ISO15919_ANSI"};
  for (const char* from : inputs) {
    const Text in = Convert(unicode, "UNICODE", from);
    char label[64];
    std::snprintf(label, sizeof label, "%s -> UNICODE", from);
    Report(label, in, BestSeconds(in, from, "UNICODE", repeats));
  }
  const Text tvr = Convert(unicode, "UNICODE", "TVRCODE");
  Report("TVRCODE -> COLLCODE", tvr, BestSeconds(tvr, "TVRCODE", "COLLCODE", repeats));

  tvr::DetachLibrary();
  return 0;
}
