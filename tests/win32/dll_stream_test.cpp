// A host that loads the library at run time (tvr_koriva.dll with
// LoadLibrary, or libtvr_koriva.so with dlopen) and checks the stream
// interface it exports: every koriva_* function found by name; for every
// routed pair, a stream fed in small pieces gives what TvrConvert gives for
// the whole text (a corpus slice); and, over the whole corpus (converted a
// block of lines at a time, so that a 32-bit process has room), a digest
// of TvrConvert's output per pair, written natively and compared on
// Windows, so that both DLLs convert exactly as the native library does.
//
//   dll_stream_test LIBRARY CORPUS write DIGESTS   (native: writes the digests)
//   dll_stream_test LIBRARY CORPUS check DIGESTS   (compares with them)
#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "koriva.h"
#include "tvr_koriva.h"

namespace {

// Every Check adds to these two counters. The failed count also decides what Load returns and the
// exit status of main.
int passed = 0, failed = 0;

void Check(bool ok, const std::string& what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    std::printf("FAILED: %s\n", what.c_str());
  }
}

// The library's functions, found by name.
struct Library {
  // The pointer types below must match the exported functions exactly, because the casts in Find
  // turn an untyped address into them and the compiler cannot verify the match.
  void* handle = nullptr;
  int32_t(TVR_CALL* convert)(const void*, const char*, void*, const char*, int32_t) = nullptr;
  koriva_stream*(KORIVA_CALL* open)(const char*, const char*) = nullptr;
  int(KORIVA_CALL* set)(koriva_stream*, const char*, const char*) = nullptr;
  int(KORIVA_CALL* convertStream)(koriva_stream*, const void*, size_t, int, void*, size_t, size_t*, size_t*) = nullptr;
  size_t(KORIVA_CALL* lost)(const koriva_stream*, uint64_t*, uint32_t*) = nullptr;
  void(KORIVA_CALL* reset)(koriva_stream*) = nullptr;
  void(KORIVA_CALL* close)(koriva_stream*) = nullptr;
  const char*(KORIVA_CALL* version)(void) = nullptr;
  int(KORIVA_CALL* compare)(const void*, const char*, const void*, const char*) = nullptr;
  size_t(KORIVA_CALL* sortKey)(const void*, const char*, unsigned char*, size_t) = nullptr;
  const koriva_format_info*(KORIVA_CALL* formats)(size_t*) = nullptr;
  const char*(KORIVA_CALL* formatName)(const char*) = nullptr;
  const koriva_option_info*(KORIVA_CALL* options)(size_t*) = nullptr;

  // Looks up one export and stores it with the type of the pointer it is given. A missing name
  // leaves `f` null and counts as a failure without stopping, so one run lists all the missing
  // names.
  template <class Function>
  void Find(Function& f, const char* name) {
#if defined(_WIN32)
    f = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(handle), name)));
#else
    f = reinterpret_cast<Function>(dlsym(handle, name));
#endif
    Check(f != nullptr, std::string("export ") + name);
  }

  // Returns true only when nothing at all has failed so far, so it has to run before any other
  // check. Without a handle it gives up at once, since there is nothing to look names up in;
  // otherwise it tries every name before answering.
  bool Load(const char* path) {
#if defined(_WIN32)
    handle = LoadLibraryA(path);
#else
    // RTLD_NOW resolves the library's undefined functions here, so an unresolved one fails the
    // load and not some later call.
    handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
#endif
    Check(handle != nullptr, std::string("load ") + path);
    if (handle == nullptr) return false;
    Find(convert, "TvrConvert");
    Find(open, "koriva_open");
    Find(set, "koriva_set");
    Find(convertStream, "koriva_convert");
    Find(lost, "koriva_lost");
    Find(reset, "koriva_reset");
    Find(close, "koriva_close");
    Find(version, "koriva_version");
    Find(compare, "koriva_compare");
    Find(sortKey, "koriva_sort_key");
    Find(formats, "koriva_formats");
    Find(formatName, "koriva_format_name");
    Find(options, "koriva_options");
    return failed == 0;
  }
};

// A route between two formats. The unit sizes are kept because the library counts in units while
// the buffers here are counted in bytes.
struct Pair {
  std::string from, to;
  int inBytes, outBytes;
};

using Units = std::vector<unsigned char>;

// Converts in two calls: the first, with no output buffer, yields the size in units, and the
// second fills a buffer of that size. The result is cut to the units the second call reports.
Units Whole(const Library& lib, const Units& text, const char* from, int inBytes, const char* to, int outBytes) {
  Units in(text);
  // TvrConvert is given no input length, so the copy gets one zero unit of the input format's
  // width to end the text.
  in.resize(in.size() + inBytes, 0);
  const int32_t size = lib.convert(in.data(), from, nullptr, to, 0);
  // At least one unit is allocated, because data() of an empty vector may be null and the second
  // call would then look like another size query.
  Units out(static_cast<size_t>(size > 0 ? size : 1) * outBytes);
  const int32_t n = lib.convert(in.data(), from, out.data(), to, size);
  out.resize(static_cast<size_t>(n) * outBytes);
  return out;
}

// Feeds the text in pieces of changing length with changing output room, so that the breaks fall
// at many different places. A stream that does not open gives an empty result, which the
// comparison in main then sees.
Units Streamed(const Library& lib, const Units& text, const Pair& p) {
  koriva_stream* s = lib.open(p.from.c_str(), p.to.c_str());
  // Room for 97 units of two bytes, the most that `1 + step % 97` below can offer.
  Units out, room(97 * 2);
  if (s == nullptr) return out;
  const size_t units = text.size() / p.inBytes;
  size_t pos = 0, step = 0;
  for (;;) {
    // Piece lengths run from 1 to 61 units: 7919 leaves 50 when divided by 61, so the first pieces
    // are 1, 51 and 40 units. The sequence is fixed, so a failure can be repeated.
    const size_t cut = 1 + (step++ * 7919) % 61;
    const size_t piece = units - pos < cut ? units - pos : cut;
    // An empty text gives a piece of zero units with `last` set at once, so the stream is still
    // called once to finish.
    const int last = pos + piece == units;
    size_t left = piece;
    // KORIVA_FULL means the output room ran out: the same piece goes on from the first unit not
    // yet used, with `last` unchanged. Any other status ends the piece.
    for (;;) {
      size_t used = 0, made = 0;
      const int status = lib.convertStream(s, text.data() + pos * p.inBytes, left, last, room.data(), 1 + step % 97,
                                           &used, &made);
      out.insert(out.end(), room.begin(), room.begin() + made * p.outBytes);
      pos += used;
      left -= used;
      if (status != KORIVA_FULL) break;
    }
    if (last) break;
  }
  lib.close(s);
  return out;
}

// FNV-1a, carried on from `h`.
uint64_t Digest(const Units& u, uint64_t h = 1469598103934665603ull) {
  // Because `h` is passed in, digesting two blocks in turn gives the same value as digesting their
  // outputs joined together.
  for (unsigned char c : u) h = (h ^ c) * 1099511628211ull;
  return h;
}

// The corpus in blocks of whole lines, about `size` bytes each.
std::vector<Units> Blocks(const Units& text, size_t size) {
  std::vector<Units> blocks;
  size_t start = 0;
  while (start < text.size()) {
    // A block ends at the first line end at or after `size` bytes, or at the end of the text. With
    // size 4, "ab\ncde\nf" gives "ab\ncde\n" and then "f". A long line makes a longer block, never
    // a split line.
    size_t end = start + size < text.size() ? start + size : text.size();
    while (end < text.size() && text[end - 1] != '\n') ++end;
    blocks.emplace_back(text.begin() + start, text.begin() + end);
    start = end;
  }
  return blocks;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || (std::strcmp(argv[3], "write") != 0 && std::strcmp(argv[3], "check") != 0)) {
    std::printf("usage: dll_stream_test LIBRARY CORPUS write|check DIGESTS\n");
    return 2;
  }
  Library lib;
  if (!lib.Load(argv[1])) {
    std::printf("%d passed, %d failed\n", passed, failed);
    return 1;
  }
  std::ifstream file(argv[2], std::ios::binary);
  std::stringstream buffer;
  buffer << file.rdbuf();
  const std::string corpus = buffer.str();
  Check(!corpus.empty(), std::string("corpus ") + argv[2]);
  const Units utf8(corpus.begin(), corpus.end());
  // The cut at 20000 bytes may fall inside a line or a character; both conversions compared below
  // still start from the same input.
  const Units slice(utf8.begin(), utf8.begin() + (utf8.size() < 20000 ? utf8.size() : 20000));

  std::vector<Pair> pairs;
  size_t count = 0;
  const koriva_format_info* f = lib.formats(&count);
  for (size_t i = 0; i < count; ++i)
    for (size_t j = 0; j < count; ++j)
      if (f[i].readable && f[j].writable) pairs.push_back({f[i].name, f[j].name, f[i].unit_bytes, f[j].unit_bytes});
  // Guards against a short or empty format table, with which the loops below would compare little
  // or nothing and still pass.
  Check(pairs.size() > 90, "routed pairs listed");

  // The text each input format reads: the corpus written in it (keystroke
  // formats take the MALTRANS spelling).
  auto written = [&](const Units& utf8Text, const koriva_format_info& format) {
    const bool keys = std::strcmp(format.name, "TVRKBD") == 0 || std::strcmp(format.name, "INSCRIPT") == 0;
    return Whole(lib, utf8Text, "UTF-8", 1, keys ? "MALTRANS" : format.name, keys ? 1 : format.unit_bytes);
  };
  std::map<std::string, const koriva_format_info*> byName;
  for (size_t i = 0; i < count; ++i) byName[f[i].name] = &f[i];

  std::map<std::string, uint64_t> sums;
  for (const Pair& p : pairs) {
    const Units s = written(slice, *byName[p.from]);
    Check(Streamed(lib, s, p) == Whole(lib, s, p.from.c_str(), p.inBytes, p.to.c_str(), p.outBytes),
          "stream equals whole conversion: " + p.from + "->" + p.to);
    // The digest of no bytes is the starting value. Setting it here gives every pair an entry that
    // the blocks below carry on from.
    sums[p.from + "->" + p.to] = Digest(Units());
  }
  for (const Units& block : Blocks(utf8, 1 << 20)) {
    for (size_t i = 0; i < count; ++i) {
      if (!f[i].readable) continue;
      // The input is written once per format and block, then shared by all the pairs that read
      // that format.
      const Units input = written(block, f[i]);
      for (const Pair& p : pairs) {
        if (p.from != f[i].name) continue;
        uint64_t& h = sums[p.from + "->" + p.to];
        h = Digest(Whole(lib, input, p.from.c_str(), p.inBytes, p.to.c_str(), p.outBytes), h);
      }
    }
  }
  std::map<std::string, std::string> digests;
  for (const auto& sum : sums) {
    char hex[32];
    // Padding to 16 digits keeps leading zeros, so digests can be compared as strings.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(sum.second));
    digests[sum.first] = hex;
  }

  if (std::strcmp(argv[3], "write") == 0) {
    std::ofstream out(argv[4], std::ios::binary);
    for (const auto& d : digests) out << d.first << " " << d.second << "\n";
    Check(static_cast<bool>(out), std::string("write ") + argv[4]);
  } else {
    std::ifstream in(argv[4], std::ios::binary);
    std::string name, hex;
    size_t compared = 0;
    // Each line is read as two words, which relies on format names without blanks.
    while (in >> name >> hex) {
      // A name that matches no pair here reads as an empty string, and so fails.
      Check(digests[name] == hex, "same output as the native library: " + name);
      ++compared;
    }
    // Catches pairs the file does not mention, and a file that could not be opened, where the loop
    // above compares nothing.
    Check(compared == digests.size(), "a native digest for every pair");
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
