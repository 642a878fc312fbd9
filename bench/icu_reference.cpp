// ICU's transcoding, collator and transliterator, timed as the reference.
#include "bench/icu_reference.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "bench/timing.h"

#if defined(TVR_BENCH_ICU)
#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/uclean.h>
#include <unicode/ustring.h>
#include <unicode/utrans.h>
#include <unicode/uversion.h>
#endif

namespace bench {

// Measures ICU's own speed at conversion, collation and transliteration and adds each result to a
// Report as a Figure. IcuTranscoding and IcuCollator first time the call named by the constant
// below, then rate their other figures against it and return that rate. IcuTransliterator takes
// such a rate as `transcoding`, so IcuTranscoding has to run before it. IcuRun packs the same two
// reference calls as closures that can be timed one run at a time, and IcuCollator times its own
// reference through one. Without TVR_BENCH_ICU, stubs at the end stand in.
const char* const kIcuTranscoding = "ICU u_strFromUTF8";
const char* const kIcuCollator = "ICU ucol_strcoll";

#if defined(TVR_BENCH_ICU)

namespace {

// U_FAILURE is true only for real errors, so ICU's warnings pass, such as the one for a locale
// that falls back to default data.
bool Check(UErrorCode status, const char* what) {
  if (U_FAILURE(status)) {
    std::fprintf(stderr, "koriva_bench: %s: %s\n", what, u_errorName(status));
    return false;
  }
  return true;
}

// UTF-16 never needs more units than UTF-8 needs bytes, so size + 1 slots hold the text and its
// terminator. Two Malayalam letters are 6 bytes: 7 slots, n = 2, and 3 units returned with the
// zero. Malformed input gives just the zero.
std::vector<UChar> ToUtf16(const std::string& s) {
  std::vector<UChar> out(s.size() + 1);
  int32_t n = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &n, s.data(), static_cast<int32_t>(s.size()), &status);
  out.resize(U_SUCCESS(status) ? n : 0);
  // The resize cut off the terminator ICU wrote; callers pass length -1 and need it back.
  out.push_back(0);
  return out;
}

}  // namespace

std::string IcuVersion() {
  UVersionInfo v;
  u_getVersion(v);
  char s[U_MAX_VERSION_STRING_LENGTH];
  u_versionToString(v, s);
  return s;
}

// The closure refers to `utf8` without copying it, so the string must outlive the IcuRun. The
// output buffer is allocated here, outside the timed run, and is shared by copies of the closure.
IcuRun IcuRun::Transcoding(const std::string& utf8) {
  auto utf16 = std::make_shared<std::vector<UChar>>(utf8.size() + 1);
  IcuRun r;
  r.run_ = [&utf8, utf16] {
    int32_t units = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(utf16->data(), static_cast<int32_t>(utf16->size()), &units, utf8.data(),
                  static_cast<int32_t>(utf8.size()), &status);
  };
  return r;
}

IcuRun IcuRun::Collator(const std::vector<std::string>& words) {
  IcuRun r;
  UErrorCode status = U_ZERO_ERROR;
  // The closure shares ownership of the collator, so ucol_close runs when the last copy of the
  // IcuRun goes.
  std::shared_ptr<UCollator> coll(ucol_open("ml", &status), ucol_close);
  // An empty IcuRun comes back if the collator fails to open or there is no pair to compare; its
  // Ok() is then false.
  if (U_FAILURE(status) || words.size() < 2) return r;
  auto utf16 = std::make_shared<std::vector<std::vector<UChar>>>();
  // The words are converted up front, so a run times comparisons only and doesn't depend on
  // `words` afterwards.
  for (const std::string& w : words) utf16->push_back(ToUtf16(w));
  r.run_ = [coll, utf16] {
    // Writing the sum to a volatile keeps the compiler from dropping comparisons whose results
    // nobody reads.
    static volatile int sink = 0;
    int s = 0;
    const auto& w = *utf16;
    for (size_t i = 1; i < w.size(); ++i) s += ucol_strcoll(coll.get(), w[i - 1].data(), -1, w[i].data(), -1);
    sink = sink + s;
  };
  return r;
}

double IcuTranscoding(const std::string& utf8, int repeats, Report& report) {
  const int32_t n = static_cast<int32_t>(utf8.size());
  std::unique_ptr<UChar[]> utf16(new UChar[utf8.size() + 1]);
  int32_t units = 0;
  UErrorCode status = U_ZERO_ERROR;
  // Every conversion's ratio hangs on this figure: it is taken in spread
  // rounds (a run takes milliseconds).
  const double fromUtf8 = BestSecondsSpread(5, repeats, [&] {
    // ICU functions return at once when handed a failing status, so it is reset before each run;
    // the check after the timing sees the last run's status.
    status = U_ZERO_ERROR;
    u_strFromUTF8(utf16.get(), n + 1, &units, utf8.data(), n, &status);
  });
  if (!Check(status, "u_strFromUTF8")) return 0;
  const double reference = MBps(utf8.size(), fromUtf8);
  auto add = [&](const char* name, const char* pair, double seconds) {
    report.Add(MakeFigure("reference", name, pair, "whole", MBps(utf8.size(), seconds), "MB/s", reference,
                         kIcuTranscoding));
  };
  // The reference is rated against itself, so its row shows a ratio of 1.
  add(kIcuTranscoding, "UTF-8->UTF-16", fromUtf8);

  UConverter* cnv = ucnv_open("UTF-8", &status);
  if (Check(status, "ucnv_open")) {
    const double t = BestSeconds(repeats, [&] {
      status = U_ZERO_ERROR;
      // Writes the same text into the same buffer, so `units` from the first conversion still fits
      // when converting back below.
      ucnv_toUChars(cnv, utf16.get(), n + 1, utf8.data(), n, &status);
    });
    if (Check(status, "ucnv_toUChars")) add("ICU ucnv_toUChars", "UTF-8->UTF-16", t);
    ucnv_close(cnv);
  }

  // Malformed UTF-8 has already failed the first check, so the way back yields the original n
  // bytes, plus one for the terminator.
  std::unique_ptr<char[]> back(new char[utf8.size() + 1]);
  int32_t bytes = 0;
  const double t = BestSeconds(repeats, [&] {
    status = U_ZERO_ERROR;
    u_strToUTF8(back.get(), n + 1, &bytes, utf16.get(), units, &status);
  });
  if (Check(status, "u_strToUTF8")) add("ICU u_strToUTF8", "UTF-16->UTF-8", t);
  return reference;
}

double IcuCollator(const std::vector<std::string>& words, int repeats, Report& report) {
  if (words.size() < 2) return 0;
  UErrorCode status = U_ZERO_ERROR;
  UCollator* coll = ucol_open("ml", &status);
  if (!Check(status, "ucol_open(\"ml\")")) return 0;
  std::vector<std::vector<UChar>> utf16;
  utf16.reserve(words.size());
  for (const std::string& w : words) utf16.push_back(ToUtf16(w));
  // n words make n - 1 neighbouring pairs: 10001 words compared in 0.002 s give 10000 / 0.002 =
  // 5000000 pairs per second.
  const double pairs = static_cast<double>(words.size() - 1);
  volatile int sink = 0;

  IcuRun neighbours = IcuRun::Collator(words);
  const double strcoll = BestSeconds(repeats, [&] { neighbours.Run(); });
  const double reference = pairs / strcoll;
  auto add = [&](const char* name, const char* operands, const char* mode, double perSecond) {
    report.Add(MakeFigure("compare", name, operands, mode, perSecond, "ops/s", reference, kIcuCollator));
  };
  add(kIcuCollator, "UTF-16 vs UTF-16", "neighbours", reference);

  const double strcollUtf8 = BestSeconds(repeats, [&] {
    int s = 0;
    for (size_t i = 1; i < words.size(); ++i) {
      UErrorCode st = U_ZERO_ERROR;
      s += ucol_strcollUTF8(coll, words[i - 1].data(), static_cast<int32_t>(words[i - 1].size()), words[i].data(),
                            static_cast<int32_t>(words[i].size()), &st);
    }
    sink = sink + s;
  });
  add("ICU ucol_strcollUTF8", "UTF-8 vs UTF-8", "neighbours", pairs / strcollUtf8);

  // Sort keys: made once (timed apart), then compared with strcmp (ICU's
  // keys end in a zero byte and hold none before it).
  std::vector<uint8_t> keys;
  std::vector<size_t> at(utf16.size());
  const double making = BestSeconds(repeats, [&] {
    // clear() keeps the capacity, so runs after the first don't pay for growing the vector.
    keys.clear();
    uint8_t buf[1024];
    for (size_t i = 0; i < utf16.size(); ++i) {
      const int32_t len = ucol_getSortKey(coll, utf16[i].data(), -1, buf, sizeof buf);
      // Keys lie end to end in one buffer and at[i] is where key i starts: keys of 5 and 7 bytes
      // start at 0 and 5. Offsets stay valid when the vector reallocates, as pointers would not.
      at[i] = keys.size();
      keys.insert(keys.end(), buf, buf + std::min<int32_t>(len, sizeof buf));
      // A key longer than buf is cut before its own zero, and a length of 0 stores nothing; the
      // added zero gives strcmp an end to stop at.
      if (len > static_cast<int32_t>(sizeof buf) || len == 0) keys.push_back(0);
    }
  });
  // Counts words, not pairs, since each word gets one key.
  add("ICU ucol_getSortKey", "UTF-16", "make keys", utf16.size() / making);
  const double comparing = BestSeconds(repeats, [&] {
    int s = 0;
    const char* k = reinterpret_cast<const char*>(keys.data());
    for (size_t i = 1; i < at.size(); ++i) s += std::strcmp(k + at[i - 1], k + at[i]);
    sink = sink + s;
  });
  add("ICU sort key strcmp", "keys", "neighbours", pairs / comparing);
  ucol_close(coll);
  return reference;
}

void IcuTransliterator(const std::string& utf8, int repeats, double transcoding, Report& report) {
  UErrorCode status = U_ZERO_ERROR;
  const std::vector<UChar> id = ToUtf16("Malayalam-Latin");
  UTransliterator* trans = utrans_openU(id.data(), -1, UTRANS_FORWARD, nullptr, 0, nullptr, &status);
  if (!Check(status, "utrans_openU(\"Malayalam-Latin\")")) return;
  const std::vector<UChar> text = ToUtf16(utf8);
  const int32_t length = static_cast<int32_t>(text.size() - 1);
  const int32_t capacity = 4 * length + 16;  // romanized text is longer
  std::vector<UChar> work(capacity);
  double best = 1e30;
  // The status is not reset here, so the first failure ends the loop and reaches the check below.
  for (int r = 0; r < repeats && U_SUCCESS(status); ++r) {
    // Transliteration rewrites the buffer in place, so each run starts from a fresh copy without
    // the terminator, made before the clock starts.
    std::copy(text.begin(), text.end() - 1, work.begin());
    // ICU updates both the text length and the limit, so they too are set anew for each run.
    int32_t n = length, limit = length;
    const double t0 = Now();
    utrans_transUChars(trans, work.data(), &n, capacity, 0, &limit, &status);
    best = std::min(best, Now() - t0);
  }
  // Closed before the check, so the early return doesn't leak it.
  utrans_close(trans);
  if (!Check(status, "utrans_transUChars")) return;
  Figure f = MakeFigure("reference", "ICU utrans Malayalam-Latin", "UTF-16->Latin", "whole", MBps(utf8.size(), best),
                       "MB/s", transcoding, kIcuTranscoding);
  char note[64];
  std::snprintf(note, sizeof note, "on a %zu-byte slice", utf8.size());
  f.note = note;
  report.Add(f);
}

#else  // without ICU

// Stubs with the same signatures let callers link unchanged. A rate of 0 is also what the ICU
// build returns on failure, and MakeFigure takes it as no reference.
std::string IcuVersion() { return std::string(); }
IcuRun IcuRun::Transcoding(const std::string&) { return IcuRun(); }
IcuRun IcuRun::Collator(const std::vector<std::string>&) { return IcuRun(); }
double IcuTranscoding(const std::string&, int, Report&) { return 0; }
double IcuCollator(const std::vector<std::string>&, int, Report&) { return 0; }
void IcuTransliterator(const std::string&, int, double, Report&) {}

#endif

}  // namespace bench
