// koriva_bench: throughput of the conversions, comparison and sort on
// running Malayalam text (the corpus that tools/make_corpus.py builds from
// hunspell-ml), beside ICU and beside what the machine does with one table
// lookup per byte, all in one process and run.
//
//   koriva_bench CORPUS.txt [REPEATS] [WORDS.txt [KORIVA]] [--json FILE]
//                [--only SECTIONS] [--pairs FROM->TO,...] [--smoke]
//
// Conversions: every routed pair between UNICODE or UTF-8 and the other
// formats, through TvrConvert on the whole text, through TvrConvert once per
// corpus line, and through a stream fed 64 KiB pieces.  Every conversion
// figure is in MB/s of the corpus's UTF-8 (so that pairs compare whatever
// the size of their source text) and as a ratio to ICU's UTF-8 to UTF-16
// transcoding.  Then: streams on 1, 2, 4 and 8 threads at once; with
// WORDS.txt, comparison of neighbouring words (TvrCompare, koriva_compare,
// sort keys, ICU's collator); with KORIVA (the tool), `koriva sort` of the
// word list beside GNU sort; and inputs that would show a conversion that
// is not linear in time; and the library's load (AttachLibrary, in ms).
// Each figure is the best of REPEATS runs (default 5).  Figures with a goal (a least ratio) say whether they meet it, and a
// count of those met ends the table.  --json writes every figure and the
// machine's facts; --only runs some sections (ICU's transcoding always
// runs: the ratios need it) and --pairs some pairs; --smoke runs everything
// once on a 200 KB slice with small inputs, to show that it runs.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <locale.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/icu_reference.h"
#include "bench/report.h"
#include "bench/timing.h"
#include "koriva.h"
#include "service/formats.h"
#include "service/library.h"
#include "tvr_koriva.h"

namespace {

using bench::BestSeconds;
using bench::Figure;
using bench::MBps;
using bench::Report;

constexpr size_t kPieceBytes = 64 * 1024;  // stream input pieces and output room

size_t UnitBytes(const char* format) { return tvr::IsUtf16Format(tvr::FindFormat(format)) ? 2 : 1; }

// A text in one format: bytes or UTF-16 units, terminated.
struct Text {
  std::vector<char> data;
  size_t bytes = 0;  // without the terminator
  size_t unit = 1;
  size_t Units() const { return bytes / unit; }
};

// Room for output that is not zero-filled: a conversion touches only the
// pages it writes.
struct Room {
  std::unique_ptr<char[]> p;
  size_t bytes = 0;
  void Reserve(size_t n) {
    if (n > bytes) {
      p.reset(new char[n]);
      bytes = n;
    }
  }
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

Text FromBytes(const std::string& s) {
  Text t;
  t.data.assign(s.begin(), s.end());
  t.data.push_back(0);
  t.bytes = s.size();
  return t;
}

// TvrConvert's whole output for `in`, as a Text of format `to`.
Text Convert(const Text& in, const char* from, const char* to) {
  Text out;
  out.unit = UnitBytes(to);
  const int32_t size = TvrConvert(in.data.data(), from, nullptr, to, 0);
  Room room;
  room.Reserve(static_cast<size_t>(std::max(size, 1)) * out.unit);
  const int32_t n = TvrConvert(in.data.data(), from, room.p.get(), to, size);
  out.bytes = static_cast<size_t>(n) * out.unit;
  out.data.assign(room.p.get(), room.p.get() + out.bytes);
  out.data.resize(out.bytes + out.unit, 0);
  return out;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The corpus cut into its lines, each converted on its own into a format
// and terminated, one after another in one buffer.
struct Lines {
  std::vector<char> data;
  std::vector<size_t> at;  // byte offset of each line
  size_t longest = 0;      // units of the longest line
};

Lines MakeLines(const std::vector<std::string>& utf8Lines, const char* format) {
  Lines lines;
  const size_t unit = UnitBytes(format);
  std::vector<char> buf;
  for (const std::string& line : utf8Lines) {
    const Text t = std::strcmp(format, "UTF-8") == 0 ? FromBytes(line) : Convert(FromBytes(line), "UTF-8", format);
    lines.at.push_back(lines.data.size());
    lines.data.insert(lines.data.end(), t.data.begin(), t.data.begin() + t.bytes + unit);
    lines.longest = std::max(lines.longest, t.Units());
  }
  return lines;
}

// Feeds `in` to a stream in 64 KiB pieces, `last` with the final piece;
// output goes to `room` (64 KiB) and, when `sink` is given, is appended to
// it.  False on an error code.
bool RunStream(koriva_stream* s, const char* in, size_t inBytes, size_t inUnit, char* room, size_t outUnit,
               std::vector<char>* sink) {
  const size_t pieceUnits = kPieceBytes / inUnit;
  const size_t roomUnits = kPieceBytes / outUnit;
  size_t pos = 0;
  const size_t total = inBytes / inUnit;
  do {
    size_t n = std::min(pieceUnits, total - pos);
    const int last = pos + n == total;
    for (;;) {
      size_t used = 0, made = 0;
      const int rc = koriva_convert(s, in + pos * inUnit, n, last, room, roomUnits, &used, &made);
      if (rc < 0) return false;
      if (sink) sink->insert(sink->end(), room, room + made * outUnit);
      pos += used;
      n -= used;
      if (rc == KORIVA_OK) break;
    }
  } while (pos < total);
  return true;
}

struct Pair {
  std::string from, to;
  std::string Name() const { return from + "->" + to; }
};

// Every routed pair between UNICODE or UTF-8 and the other formats (BRAILLE
// is written only), and the phonetic keyboard read from MALTRANS text.
std::vector<Pair> RoutedPairs() {
  static const char* const kOthers[] = {"MALTRANS", "ISO15919", "ISO15919_UTF_8", "ISO15919_ANSI",
                                        "ANSI",     "COLLCODE", "TVRCODE",        "BRAILLE"};
  std::vector<Pair> pairs;
  for (const char* base : {"UNICODE", "UTF-8"}) {
    pairs.push_back({base, std::strcmp(base, "UNICODE") == 0 ? "UTF-8" : "UNICODE"});
    for (const char* other : kOthers) pairs.push_back({base, other});
    for (const char* other : kOthers)
      if (std::strcmp(other, "BRAILLE") != 0) pairs.push_back({other, base});
  }
  pairs.push_back({"TVRKBD", "UNICODE"});
  return pairs;
}

// The corpus in a pair's source format (TVRKBD: its MALTRANS spelling, close
// to what a phonetic-keyboard typist types).
const char* SourceFormat(const std::string& from) { return from == "TVRKBD" ? "MALTRANS" : from.c_str(); }

// The least ratio to ICU's transcoding that a pair is meant to reach (0:
// none): the internal code and UTF-8 as fast as ICU, every other format
// half as fast.
double ConversionGoal(const Pair& p) {
  static const char* const kAsFastAsIcu[] = {"UNICODE->TVRCODE", "TVRCODE->UNICODE", "UTF-8->UNICODE", "UNICODE->UTF-8"};
  if (p.from == "TVRKBD") return 0;
  for (const char* name : kAsFastAsIcu)
    if (p.Name() == name) return 1;
  return 0.5;
}

void SetGoal(Figure& f, double goal, const std::string& text) {
  f.goal = goal;
  f.goalText = text;
}

std::string Fixed(double v, const char* suffix) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.3g%s", v, suffix);
  return buf;
}

// One conversion of a text, whole through TvrConvert or through a stream in
// 64 KiB pieces, made ready once: room, stream, a first run (it grows the
// library's workspace) and, for a stream, its output checked against
// TvrConvert's.
class Job {
 public:
  Job(const Text& in, const Pair& p, bool streamed)
      : in_(in), p_(p), streamed_(streamed), outUnit_(UnitBytes(p.to.c_str())) {
    if (!streamed_) {
      size_ = TvrConvert(in.data.data(), p.from.c_str(), nullptr, p.to.c_str(), 0);
      room_.Reserve(static_cast<size_t>(size_) * outUnit_);
      Run();
      return;
    }
    stream_ = koriva_open(p.from.c_str(), p.to.c_str());
    if (!stream_) {
      ok_ = false;
      note_ = "koriva_open failed";
      return;
    }
    room_.Reserve(kPieceBytes);
    std::vector<char> out;
    ok_ = RunStream(stream_, in.data.data(), in.bytes, in.unit, room_.p.get(), outUnit_, &out);
    const Text whole = Convert(in, p.from.c_str(), p.to.c_str());
    if (!ok_)
      note_ = "koriva_convert failed";
    else if (out.size() != whole.bytes || !std::equal(out.begin(), out.end(), whole.data.begin()))
      note_ = "output differs from TvrConvert";
  }
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;
  ~Job() { koriva_close(stream_); }

  void Run() {
    if (!streamed_)
      TvrConvert(in_.data.data(), p_.from.c_str(), room_.p.get(), p_.to.c_str(), size_);
    else if (ok_ && !RunStream(stream_, in_.data.data(), in_.bytes, in_.unit, room_.p.get(), outUnit_, nullptr))
      ok_ = false, note_ = "koriva_convert failed";
  }
  bool Ok() const { return ok_; }
  const std::string& Note() const { return note_; }

 private:
  const Text& in_;
  const Pair p_;
  const bool streamed_;
  const size_t outUnit_;
  koriva_stream* stream_ = nullptr;
  Room room_;
  int32_t size_ = 0;
  bool ok_ = true;
  std::string note_;
};

// Whether `item` is in the comma-separated `list`; an empty list holds
// everything.
bool Listed(const std::string& list, const std::string& item) {
  return list.empty() || ("," + list + ",").find("," + item + ",") != std::string::npos;
}

class Bench {
 public:
  // `utf8` and `unicode`: the corpus; `icu`: ICU's transcoding in MB/s (0
  // without ICU).
  Bench(Report& report, int repeats, double icu, const Text& utf8, const Text& unicode, bench::IcuRun& icuRun)
      : report_(report), repeats_(repeats), icu_(icu), utf8_(utf8), unicode_(unicode), icuRun_(icuRun) {}
  // Pairs ("UNICODE->MALTRANS,...") that conversions, threads and linearity
  // run; empty: all.
  void OnlyPairs(const std::string& pairs) { pairs_ = pairs; }

  // The three ways of converting, on every routed pair.
  void Conversions(const std::vector<std::string>& utf8Lines);
  // Streams (and TvrConvert, for contrast) on several threads at once.
  void Threads(unsigned cores);
  // Comparisons and sort keys, each in turn with ICU's collator.
  void Compare(const std::vector<std::string>& words);
  void Sort(const char* koriva, const char* wordsPath, size_t bytes);
  void Linearity(const std::vector<std::string>& utf8Lines, bool smoke);
  void LookupLoop();

 private:
  const Text& Source(const std::string& format) {
    auto it = sources_.find(format);
    if (it == sources_.end()) it = sources_.emplace(format, Convert(unicode_, "UNICODE", format.c_str())).first;
    return it->second;
  }
  // A conversion figure; its ratio is to `icu`, ICU's transcoding timed in
  // the same turns.
  Figure Conversion(const std::string& name, const Pair& p, const std::string& mode, double value, double icu) {
    return bench::MakeFigure("convert", name, p.Name(), mode, value, "MB/s", icu, bench::kIcuTranscoding);
  }
  // The best of `repeats_` runs of `run`, each in turn with one run of
  // `reference` (an ICU figure); *referenceSeconds receives its best over
  // the same turns (0 without ICU).
  template <class Run, class Reference>
  double InTurn(Run&& run, Reference& reference, double* referenceSeconds) {
    double t = 1e30, tr = 1e30;
    for (int r = 0; r < repeats_; ++r) {
      t = std::min(t, BestSeconds(1, run));
      if (reference.Ok()) tr = std::min(tr, BestSeconds(1, [&] { reference.Run(); }));
    }
    *referenceSeconds = reference.Ok() ? tr : 0;
    return t;
  }
  // InTurn with ICU's transcoding of the corpus; *icu receives its MB/s.
  template <class Run>
  double InTurnWithIcu(Run&& run, double* icu) {
    double seconds = 0;
    const double t = InTurn(run, icuRun_, &seconds);
    *icu = seconds > 0 ? MBps(utf8_.bytes, seconds) : 0;
    return t;
  }
  void Linear(const std::string& input, const Text& in, const Pair& p, bool stream, int repeats);

  Report& report_;
  int repeats_;
  double icu_;
  const Text& utf8_;
  const Text& unicode_;
  bench::IcuRun& icuRun_;
  std::map<std::string, Text> sources_;
  std::string pairs_;
};

void Bench::Conversions(const std::vector<std::string>& utf8Lines) {
  const Text& utf8 = utf8_;
  std::map<std::string, Lines> lines;
  for (const Pair& p : RoutedPairs()) {
    if (!Listed(pairs_, p.Name())) continue;
    const char* src = SourceFormat(p.from);
    const Text& in = Source(src);
    double icuWhole = 0, icuLine = 0, icuStream = 0;
    Job whole(in, p, false);
    const double tWhole = InTurnWithIcu([&] { whole.Run(); }, &icuWhole);
    const double wholeMBps = MBps(utf8.bytes, tWhole);
    const double goal = icuWhole > 0 ? ConversionGoal(p) : 0;
    Figure f = Conversion("TvrConvert", p, "whole", wholeMBps, icuWhole);
    if (goal > 0) SetGoal(f, goal, Fixed(goal, " x ICU transcoding"));
    report_.Add(f);

    auto it = lines.find(src);
    if (it == lines.end()) it = lines.emplace(src, MakeLines(utf8Lines, src)).first;
    const Lines& ls = it->second;
    Room room;
    const int32_t size = static_cast<int32_t>(tvr::RequiredBufferSize(static_cast<int64_t>(ls.longest)));
    room.Reserve(static_cast<size_t>(size) * UnitBytes(p.to.c_str()));
    const double perLine = InTurnWithIcu(
        [&] {
          for (const size_t at : ls.at) TvrConvert(ls.data.data() + at, p.from.c_str(), room.p.get(), p.to.c_str(), size);
        },
        &icuLine);
    // Against the whole text: through ICU's figures of the same turns when
    // there is ICU (the load on the machine cancels out), else directly.
    auto ofWhole = [&](double seconds, double icu) {
      return Fixed(icu > 0 ? (tWhole / seconds) * (icuWhole / icu) : tWhole / seconds, " of whole");
    };
    f = Conversion("TvrConvert", p, "per line", MBps(utf8.bytes, perLine), icuLine);
    f.note = ofWhole(perLine, icuLine);
    if (goal > 0 && icuLine > 0) SetGoal(f, 0.5 * wholeMBps / icuWhole, "0.5 x whole");
    report_.Add(f);

    Job stream(in, p, true);
    double tStream = stream.Ok() ? InTurnWithIcu([&] { stream.Run(); }, &icuStream) : 0;
    if (!stream.Ok()) tStream = 0;
    f = Conversion("koriva stream", p, "stream 64 KiB", tStream > 0 ? MBps(utf8.bytes, tStream) : 0, icuStream);
    if (tStream > 0) f.note = ofWhole(tStream, icuStream);
    if (goal > 0) SetGoal(f, goal, Fixed(goal, " x ICU transcoding"));
    if (!stream.Note().empty()) f.note = stream.Note();
    report_.Add(f);
  }
}

void Bench::LookupLoop() {
  const Text& utf8 = utf8_;
  // One load from a 256-entry table and one store per byte: about the
  // fastest any byte-at-a-time converter can be on this machine.
  uint16_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint16_t>(0x0D00 + (i * 37 & 0xFF));
  std::unique_ptr<uint16_t[]> out(new uint16_t[utf8.bytes]);
  const unsigned char* in = reinterpret_cast<const unsigned char*>(utf8.data.data());
  volatile uint16_t sink = 0;
  const double t = bench::BestSecondsSpread(5, repeats_, [&] {
    for (size_t i = 0; i < utf8.bytes; ++i) out[i] = table[in[i]];
    sink = sink + out[utf8.bytes / 2];
  });
  report_.Add(bench::MakeFigure("reference", "table lookup per byte", "bytes->UTF-16 units", "whole",
                                MBps(utf8.bytes, t), "MB/s", icu_, bench::kIcuTranscoding));
}

// Runs `work(i)` on `n` threads started together; the wall time from the
// start to the last one's end.
template <class Work>
double TogetherSeconds(unsigned n, Work&& work) {
  std::atomic<unsigned> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < n; ++i) {
    threads.emplace_back([&, i] {
      ready.fetch_add(1);
      while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
      work(i);
    });
  }
  while (ready.load() < n) std::this_thread::yield();
  const double t0 = bench::Now();
  go.store(true, std::memory_order_release);
  for (std::thread& t : threads) t.join();
  return bench::Now() - t0;
}

void Bench::Threads(unsigned cores) {
  static const unsigned kThreads[] = {1, 2, 4, 8};
  const Pair pairs[] = {{"UNICODE", "MALTRANS"}, {"UTF-8", "UNICODE"}, {"UTF-8", "MALTRANS"}};
  for (int stream = 1; stream >= 0; --stream) {
    for (const Pair& p : pairs) {
      if (!Listed(pairs_, p.Name())) continue;
      if (!stream && p.from != "UNICODE") continue;  // the lock shows on one pair
      const Text& in = Source(p.from);
      const size_t outUnit = UnitBytes(p.to.c_str());
      const int32_t size = TvrConvert(in.data.data(), p.from.c_str(), nullptr, p.to.c_str(), 0);
      for (const unsigned n : kThreads) {
        std::vector<koriva_stream*> streams(n, nullptr);
        std::vector<Room> rooms(n);
        bool ok = true;
        for (unsigned i = 0; i < n; ++i) {
          if (stream) {
            streams[i] = koriva_open(p.from.c_str(), p.to.c_str());
            ok = ok && streams[i];
            rooms[i].Reserve(kPieceBytes);
          } else {
            rooms[i].Reserve(static_cast<size_t>(size) * outUnit);
          }
        }
        std::atomic<bool> failed{false};
        auto work = [&](unsigned i) {
          if (stream) {
            if (!RunStream(streams[i], in.data.data(), in.bytes, in.unit, rooms[i].p.get(), outUnit, nullptr))
              failed = true;
          } else {
            TvrConvert(in.data.data(), p.from.c_str(), rooms[i].p.get(), p.to.c_str(), size);
          }
        };
        // One thread and n threads in turn, so that the ratio compares runs
        // under the same load on the machine.
        double best = 1e30, bestOne = 1e30;
        for (int r = 0; ok && r < repeats_; ++r) {
          if (n > 1) bestOne = std::min(bestOne, TogetherSeconds(1, work));
          best = std::min(best, TogetherSeconds(n, work));
        }
        for (koriva_stream* s : streams) koriva_close(s);
        const double value = ok && !failed ? MBps(n * utf8_.bytes, best) : 0;
        const double one = n > 1 ? MBps(utf8_.bytes, bestOne) : value;
        Figure f = bench::MakeFigure("threads", stream ? "koriva stream" : "TvrConvert (one lock)", p.Name(),
                                     std::to_string(n) + (n == 1 ? " thread" : " threads"), value, "MB/s", one,
                                     "1 thread, same turns");
        if (value == 0)
          f.note = ok ? "koriva_convert failed" : "koriva_open failed";
        else if (n > cores)
          f.note = "more threads than cores";
        else if (stream && n > 1)
          SetGoal(f, 0.75 * n, "0.75 x threads");
        report_.Add(f);
      }
    }
  }
}

int Sign(int v) { return (v > 0) - (v < 0); }

int CompareKeys(const unsigned char* a, size_t na, const unsigned char* b, size_t nb) {
  const int c = std::memcmp(a, b, std::min(na, nb));
  return c ? Sign(c) : (na > nb) - (na < nb);
}

void Bench::Compare(const std::vector<std::string>& words) {
  if (words.size() < 2) return;
  bench::IcuRun icu = bench::IcuRun::Collator(words);
  std::vector<Text> utf8, mal, uni;
  for (const std::string& w : words) {
    utf8.push_back(FromBytes(w));
    mal.push_back(Convert(utf8.back(), "UTF-8", "MALTRANS"));
    uni.push_back(Convert(utf8.back(), "UTF-8", "UNICODE"));
  }
  const double pairs = static_cast<double>(words.size() - 1);
  // Comparing (not making keys) is meant to be at least as fast as ICU's
  // collator; `icuSeconds` is ICU's best over the same turns.
  auto add = [&](const char* name, const char* operands, const char* mode, double perSecond, double icuSeconds,
                 std::string note) {
    const double icuCollator = icuSeconds > 0 ? pairs / icuSeconds : 0;
    Figure f = bench::MakeFigure("compare", name, operands, mode, perSecond, "ops/s", icuCollator, bench::kIcuCollator);
    if (icuCollator > 0 && std::strcmp(mode, "neighbours") == 0) SetGoal(f, 1, "1 x ICU ucol_strcoll");
    f.note = std::move(note);
    report_.Add(f);
  };
  // Each comparer over all neighbouring pairs; `wrong` counts the pairs
  // whose sign differs from TvrCompare's on the UTF-8 words.
  using Comparer = int (*)(const Text&, const Text&, const Text&, const Text&, const Text&, const Text&);
  struct Case {
    const char* name;
    const char* operands;
    Comparer compare;
  };
  static const Case kCases[] = {
      {"TvrCompare", "UTF-8 vs UTF-8",
       [](const Text& a, const Text&, const Text&, const Text& b, const Text&, const Text&) {
         return TvrCompare(a.data.data(), "UTF-8", b.data.data(), "UTF-8");
       }},
      {"TvrCompare", "MALTRANS vs UNICODE",
       [](const Text&, const Text& a, const Text&, const Text&, const Text&, const Text& b) {
         return TvrCompare(a.data.data(), "MALTRANS", b.data.data(), "UNICODE");
       }},
      {"koriva_compare", "UTF-8 vs UTF-8",
       [](const Text& a, const Text&, const Text&, const Text& b, const Text&, const Text&) {
         return koriva_compare(a.data.data(), "UTF-8", b.data.data(), "UTF-8");
       }},
      {"koriva_compare", "UNICODE vs UNICODE",
       [](const Text&, const Text&, const Text& a, const Text&, const Text&, const Text& b) {
         return koriva_compare(a.data.data(), "UNICODE", b.data.data(), "UNICODE");
       }},
  };
  std::vector<int> expected(words.size());
  for (size_t i = 1; i < words.size(); ++i)
    expected[i] = TvrCompare(utf8[i - 1].data.data(), "UTF-8", utf8[i].data.data(), "UTF-8");
  for (const Case& c : kCases) {
    size_t wrong = 0;
    for (size_t i = 1; i < words.size(); ++i)
      wrong += Sign(c.compare(utf8[i - 1], mal[i - 1], uni[i - 1], utf8[i], mal[i], uni[i])) != expected[i];
    volatile int sink = 0;
    double icuSeconds = 0;
    const double t = InTurn(
        [&] {
          int s = 0;
          for (size_t i = 1; i < words.size(); ++i)
            s += c.compare(utf8[i - 1], mal[i - 1], uni[i - 1], utf8[i], mal[i], uni[i]);
          sink = sink + s;
        },
        icu, &icuSeconds);
    add(c.name, c.operands, "neighbours", pairs / t, icuSeconds,
        wrong ? std::to_string(wrong) + " pairs differ from TvrCompare UTF-8" : std::string());
  }

  // Sort keys, made once for every word (timed apart), then compared with
  // memcmp (the shorter first when one is a prefix of the other).
  std::vector<unsigned char> keys;
  std::vector<size_t> at(words.size() + 1);
  double icuSeconds = 0;
  const double making = InTurn([&] {
    keys.clear();
    unsigned char buf[4096];
    for (size_t i = 0; i < words.size(); ++i) {
      at[i] = keys.size();
      const size_t n = koriva_sort_key(utf8[i].data.data(), "UTF-8", buf, sizeof buf);
      if (n <= sizeof buf) keys.insert(keys.end(), buf, buf + n);
    }
    at[words.size()] = keys.size();
  }, icu, &icuSeconds);
  size_t empty = 0;
  for (size_t i = 0; i < words.size(); ++i) empty += at[i + 1] == at[i] && !words[i].empty();
  add("koriva_sort_key", "UTF-8", "make keys", words.size() / making, icuSeconds,
      empty ? std::to_string(empty) + " words without a key" : std::string());
  auto keyCompare = [&](size_t i) {
    return CompareKeys(keys.data() + at[i - 1], at[i] - at[i - 1], keys.data() + at[i], at[i + 1] - at[i]);
  };
  size_t wrong = 0;
  for (size_t i = 1; i < words.size(); ++i) wrong += keyCompare(i) != expected[i];
  volatile int sink = 0;
  const double comparing = InTurn(
      [&] {
        int s = 0;
        for (size_t i = 1; i < words.size(); ++i) s += keyCompare(i);
        sink = sink + s;
      },
      icu, &icuSeconds);
  add("koriva_sort_key memcmp", "keys", "neighbours", pairs / comparing, icuSeconds,
      wrong ? std::to_string(wrong) + " pairs differ from TvrCompare UTF-8" : std::string());
}

// Runs argv with LC_ALL=locale (when given), standard output to /dev/null;
// the best wall time, or 0 when it fails.
double RunTool(const std::vector<std::string>& args, const char* locale, int repeats) {
  double best = 1e30;
  for (int r = 0; r < repeats; ++r) {
    const double t0 = bench::Now();
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      if (locale) setenv("LC_ALL", locale, 1);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
    best = std::min(best, bench::Now() - t0);
  }
  return best;
}

// Whether the C library has a locale of that name.
bool HasLocale(const char* name) {
  locale_t l = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
  if (!l) return false;
  freelocale(l);
  return true;
}

void Bench::Sort(const char* koriva, const char* wordsPath, size_t bytes) {
  const int repeats = std::min(repeats_, 3);
  struct Run {
    const char* name;
    std::vector<std::string> args;
    const char* locale;
  };
  std::vector<Run> runs = {
      {"GNU sort LC_ALL=C", {"sort", wordsPath}, "C"},
      {"GNU sort LC_ALL=C 1 thread", {"sort", "--parallel=1", wordsPath}, "C"},
  };
  const char* ml = HasLocale("ml_IN.UTF-8") ? "ml_IN.UTF-8" : HasLocale("ml_IN.utf8") ? "ml_IN.utf8" : nullptr;
  if (ml) runs.push_back({"GNU sort LC_ALL=ml_IN", {"sort", wordsPath}, ml});
  runs.push_back({"koriva sort", {koriva, "sort", wordsPath}, nullptr});
  double reference = 0;
  for (const Run& run : runs) {
    const double t = RunTool(run.args, run.locale, repeats);
    const double value = t > 0 ? MBps(bytes, t) : 0;
    if (reference == 0) reference = value;
    Figure f = bench::MakeFigure("sort", run.name, "word list", "whole file", value, "MB/s", reference, runs[0].name);
    f.note = t > 0 ? Fixed(t, " s") : "failed";
    if (run.locale == nullptr) SetGoal(f, 1, std::string("1 x ") + runs[0].name);
    report_.Add(f);
  }
  if (!ml) std::printf("(no ml_IN locale on this machine: GNU sort in ml_IN not measured)\n");
}

// MB/s of the input's own bytes; ratio to the same pair's rate on the
// corpus in the same mode, counted the same way.  The two run in turn, so
// that both see the same load on the machine.
void Bench::Linear(const std::string& input, const Text& in, const Pair& p, bool stream, int repeats) {
  const Text& corpus = Source(SourceFormat(p.from));
  Job job(in, p, stream), reference(corpus, p, stream);
  double t = 1e30, tc = 1e30;
  for (int r = 0; r < repeats && job.Ok() && reference.Ok(); ++r) {
    t = std::min(t, BestSeconds(1, [&] { job.Run(); }));
    tc = std::min(tc, BestSeconds(1, [&] { reference.Run(); }));
  }
  const bool ok = job.Ok() && reference.Ok();
  Figure f = bench::MakeFigure("linearity", input, p.Name(), stream ? "stream 64 KiB" : "whole",
                               ok ? MBps(in.bytes, t) : 0, "MB/s", ok ? MBps(corpus.bytes, tc) : 0,
                               "corpus, same pair");
  SetGoal(f, 1.0 / 3, "within 3 x of the corpus");
  f.note = job.Note().empty() ? reference.Note() : job.Note();
  report_.Add(f);
}

std::string Repeat(const std::string& piece, size_t bytes) {
  std::string s;
  s.reserve(bytes + piece.size());
  while (s.size() < bytes) s += piece;
  return s;
}

void Bench::Linearity(const std::vector<std::string>& utf8Lines, bool smoke) {
  const size_t mb = smoke ? 20000 : 1000000;
  std::string controls;
  for (size_t i = 0; controls.size() < mb; ++i) controls += static_cast<char>(1 + i % 31);
  std::string oneLine;
  for (const std::string& line : utf8Lines) {
    if (!oneLine.empty()) oneLine += ' ';
    oneLine += line;
  }
  oneLine = Repeat(oneLine + ' ', smoke ? 1000000 : 50000000);
  const std::string ka = "\xE0\xB4\x95";                       // ക
  const std::string virama = "\xE0\xB5\x8D";                   // ്
  const std::string zwj = "\xE2\x80\x8D", zwnj = "\xE2\x80\x8C";
  struct Input {
    std::string name;
    std::string utf8;
    std::vector<Pair> pairs;
  };
  const std::vector<Input> inputs = {
      {std::to_string(smoke ? 10000 : 100000) + " '#'", std::string(smoke ? 10000 : 100000, '#'),
       {{"MALTRANS", "UNICODE"}, {"TVRKBD", "UNICODE"}, {"UTF-8", "MALTRANS"}, {"UNICODE", "MALTRANS"}}},
      {"control bytes", controls,
       {{"UTF-8", "UNICODE"}, {"UTF-8", "MALTRANS"}, {"MALTRANS", "UNICODE"}, {"ANSI", "UNICODE"}, {"UNICODE", "BRAILLE"}}},
      {"'#0041;' escapes", Repeat("#0041;", mb),
       {{"MALTRANS", "UNICODE"}, {"MALTRANS", "UTF-8"}, {"TVRKBD", "UNICODE"}, {"UTF-8", "MALTRANS"}}},
      {"one run of viramas", ka + Repeat(virama, mb),
       {{"UTF-8", "UNICODE"}, {"UTF-8", "MALTRANS"}, {"UNICODE", "ANSI"}, {"UNICODE", "BRAILLE"}, {"UNICODE", "ISO15919"}}},
      {"viramas and joiners", ka + Repeat(virama + zwj + virama + zwnj, mb),
       {{"UTF-8", "UNICODE"}, {"UTF-8", "MALTRANS"}, {"UNICODE", "ANSI"}, {"UNICODE", "BRAILLE"}, {"UNICODE", "ISO15919"}}},
      {"one line of " + std::to_string(oneLine.size() / 1000000) + " MB", oneLine,
       {{"UTF-8", "UNICODE"}, {"UTF-8", "MALTRANS"}, {"UNICODE", "MALTRANS"}}},
  };
  for (const Input& input : inputs) {
    const Text bytes = FromBytes(input.utf8);
    const Text unicode = Convert(bytes, "UTF-8", "UNICODE");
    const int repeats = input.utf8.size() > 10000000 ? std::min(repeats_, 2) : repeats_;
    for (const Pair& p : input.pairs) {
      if (!Listed(pairs_, p.Name())) continue;
      const Text& in = p.from == "UNICODE" ? unicode : bytes;
      Linear(input.name, in, p, false, repeats);
      Linear(input.name, in, p, true, repeats);
    }
  }
}

// The library's load: AttachLibrary after DetachLibrary, the work every
// process that uses the library pays once (every converter's maps filled,
// the Unicode fast paths built; the other fast tables wait for their first
// conversion), best of at least 20 runs.  Leaves the library attached.
void LibraryLoad(int repeats, Report& report) {
  double best = 1e30;
  for (int r = 0; r < std::max(repeats, 20); ++r) {
    tvr::DetachLibrary();
    const double t0 = bench::Now();
    const bool ready = tvr::AttachLibrary();
    best = std::min(best, bench::Now() - t0);
    if (!ready) std::fprintf(stderr, "koriva_bench: the library failed to load\n");
  }
  report.Add(bench::MakeFigure("load", "tvr::AttachLibrary", "maps, Unicode fast paths", "best of runs", best * 1e3, "ms", 0,
                               ""));
}

int Usage() {
  std::fprintf(stderr,
               "usage: koriva_bench CORPUS.txt [REPEATS] [WORDS.txt [KORIVA]] [--json FILE]\n"
               "                    [--only SECTIONS] [--pairs FROM->TO,...] [--smoke]\n"
               "  SECTIONS: comma-separated of reference,convert,threads,compare,sort,linearity,load\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<const char*> args;
  const char* json = nullptr;
  std::string only, pairs;
  bool smoke = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0 && i + 1 < argc)
      json = argv[++i];
    else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
      only = argv[++i];
    else if (std::strcmp(argv[i], "--pairs") == 0 && i + 1 < argc)
      pairs = argv[++i];
    else if (std::strcmp(argv[i], "--smoke") == 0)
      smoke = true;
    else if (argv[i][0] == '-' && argv[i][1] == '-')
      return Usage();
    else
      args.push_back(argv[i]);
  }
  if (args.empty() || args.size() > 4) return Usage();
  const int repeats = args.size() > 1 ? std::max(1, std::atoi(args[1])) : smoke ? 1 : 5;
  const char* wordsPath = args.size() > 2 ? args[2] : nullptr;
  const char* koriva = args.size() > 3 ? args[3] : nullptr;
  std::string corpus, wordList;
  if (!ReadFile(args[0], corpus) || (wordsPath && !ReadFile(wordsPath, wordList))) return 2;
  if (smoke && corpus.size() > 200000) corpus.resize(corpus.rfind('\n', 200000) + 1);
  std::vector<std::string> words = SplitLines(wordList);
  words.erase(std::remove(words.begin(), words.end(), std::string()), words.end());
  if (smoke && words.size() > 5000) words.resize(5000);
  if (!tvr::AttachLibrary()) return 1;

  bench::Machine machine = bench::DescribeMachine();
  machine.icuVersion = bench::IcuVersion();
  machine.corpus = args[0];
  machine.corpusBytes = corpus.size();
  machine.words = words.size();
  machine.repeats = repeats;
  bench::PrintMachine(machine);
  std::printf("MB/s are of the corpus's UTF-8 (linearity: of the input's own bytes)\n");

  Report report;
  const Text utf8 = FromBytes(corpus);
  const Text unicode = Convert(utf8, "UTF-8", "UNICODE");
  const std::vector<std::string> lines = SplitLines(corpus);
  const double icu = bench::IcuTranscoding(corpus, repeats, report);
  bench::IcuRun icuRun = bench::IcuRun::Transcoding(corpus);
  Bench b(report, repeats, icu, utf8, unicode, icuRun);
  b.OnlyPairs(pairs);
  auto wanted = [&](const char* section) { return Listed(only, section); };
  if (wanted("reference")) {
    b.LookupLoop();
    const size_t slice = std::min(corpus.size(), corpus.rfind('\n', smoke ? 20000 : 500000) + 1);
    bench::IcuTransliterator(corpus.substr(0, slice), repeats, icu, report);
  }
  if (wanted("convert")) b.Conversions(lines);
  if (wanted("threads")) b.Threads(machine.cores);
  if (wanted("compare") && !words.empty()) {
    bench::IcuCollator(words, repeats, report);
    b.Compare(words);
  }
  if (wanted("sort") && wordsPath && koriva) b.Sort(koriva, wordsPath, wordList.size());
  if (wanted("linearity")) b.Linearity(lines, smoke);
  if (wanted("load")) LibraryLoad(repeats, report);
  report.PrintGoals();

  int status = 0;
  if (json) {
    if (report.WriteJson(json, machine))
      std::printf("\nfigures written to %s\n", json);
    else
      status = 1, std::fprintf(stderr, "koriva_bench: cannot write %s\n", json);
  }
  tvr::DetachLibrary();
  return status;
}
