// ICU as the reference beside which our figures are read: its UTF-8 to
// UTF-16 transcoding, its collator for locale "ml" and its Malayalam-Latin
// transliterator, timed in the same process on the same texts.  Built only
// when pkg-config finds icu-uc and icu-i18n; without ICU every function
// adds nothing and returns 0.
#ifndef TVR_BENCH_ICU_REFERENCE_H
#define TVR_BENCH_ICU_REFERENCE_H

#include <functional>
#include <string>
#include <vector>

#include "bench/report.h"

namespace bench {

// ICU's version, or empty when the benchmark was built without it.
std::string IcuVersion();

// Name of the figure that conversions are compared with.
extern const char* const kIcuTranscoding;
// Name of the figure that comparisons are compared with.
extern const char* const kIcuCollator;

// UTF-8 to UTF-16 (u_strFromUTF8, ucnv_toUChars) and back (u_strToUTF8) on
// the corpus; returns u_strFromUTF8's MB/s of UTF-8.
double IcuTranscoding(const std::string& utf8, int repeats, Report& report);

// One run of an ICU figure, to be timed in turn with a figure of ours so
// that both see the same load on the machine: Transcoding converts the
// corpus once (u_strFromUTF8), Collator compares every neighbouring pair of
// the words once (ucol_strcoll, locale "ml").  Without ICU, Ok is false and
// Run does nothing.
class IcuRun {
 public:
  static IcuRun Transcoding(const std::string& utf8);
  static IcuRun Collator(const std::vector<std::string>& words);
  bool Ok() const { return static_cast<bool>(run_); }
  void Run() {
    if (run_) run_();
  }

 private:
  std::function<void()> run_;
};

// ucol_strcoll on UTF-16 and ucol_strcollUTF8 on neighbouring words, and
// sort keys (ucol_getSortKey) made once, then compared; returns
// ucol_strcoll's pairs per second.
double IcuCollator(const std::vector<std::string>& words, int repeats, Report& report);

// The "Malayalam-Latin" transliterator on `utf8` (a slice of the corpus:
// it is slow), in MB/s of the slice's UTF-8.
void IcuTransliterator(const std::string& utf8, int repeats, double transcoding, Report& report);

}  // namespace bench

#endif  // TVR_BENCH_ICU_REFERENCE_H
