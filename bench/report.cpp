// Figures as a table and as JSON; the machine's facts.
#include "bench/report.h"

#include <cstdio>
#include <fstream>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace bench {

namespace {

// Turns measurements into a live table, a summary of goals and a JSON file. MakeFigure builds a
// Figure, and Report::Add prints its row at once and stores it in figures_, which PrintGoals and
// WriteJson read after the measuring is done. DescribeMachine fills in CPU, cores, compiler and
// build type; corpus, word count, repeats and ICU version are left for the caller to set before
// PrintMachine or WriteJson.
std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      // Bytes from 0x80 up land here thanks to the unsigned cast above, so UTF-8 text passes
      // through unchanged.
      out += c;
    }
  }
  return out + "\"";
}

// Keeps six significant digits: 1234567.8 is written as 1.23457e+06, which JSON accepts.
std::string JsonNumber(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

}  // namespace

// Goal and note are left for the caller to set on the result.
Figure MakeFigure(const char* section, const std::string& name, const std::string& pair, const std::string& mode,
                  double value, const char* unit, double reference, const char* referenceName) {
  Figure f;
  f.section = section;
  f.name = name;
  f.pair = pair;
  f.mode = mode;
  f.unit = unit;
  f.value = value;
  // Without a positive reference no ratio is set. Otherwise 150 against a reference of 600 gives
  // 0.25.
  if (reference > 0) {
    f.ratio = value / reference;
    f.ratioTo = referenceName;
  }
  return f;
}

Machine DescribeMachine() {
  Machine m;
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.compare(0, 10, "model name") == 0) {
      const size_t colon = line.find(':');
      if (colon != std::string::npos) m.cpu = line.substr(line.find_first_not_of(' ', colon + 1));
      // The file repeats the model name for each processor; the first is enough.
      break;
    }
  }
  m.cores = std::thread::hardware_concurrency();
#if defined(__linux__)
  cpu_set_t set;
  // Prefers the CPUs this process may run on: pinned to 2 of 16, it reports 2. If the call fails,
  // the count from above stays.
  if (sched_getaffinity(0, sizeof set, &set) == 0) m.cores = static_cast<unsigned>(CPU_COUNT(&set));
#endif
#if defined(__clang__)
  // clang defines __GNUC__ too, so it has to be tested first.
  m.compiler = "clang " __clang_version__;
#elif defined(__GNUC__)
  m.compiler = "g++ " __VERSION__;
#endif
#if defined(TVR_BENCH_BUILD_TYPE)
  m.buildType = TVR_BENCH_BUILD_TYPE;
#endif
  return m;
}

void PrintMachine(const Machine& m) {
  std::printf("machine: %s, %u cores; %s, %s build; ICU %s\n", m.cpu.c_str(), m.cores, m.compiler.c_str(),
              m.buildType.c_str(), m.icuVersion.empty() ? "absent" : m.icuVersion.c_str());
  std::printf("corpus %s: %zu bytes UTF-8; %zu words; best of %d runs\n", m.corpus.c_str(), m.corpusBytes, m.words,
              m.repeats);
}

void Report::Add(const Figure& f) {
  // A change of section prints a new heading, so figures of one section should be added in a row.
  if (f.section != section_) {
    section_ = f.section;
    std::printf("\n== %s\n%-28s %-30s %-15s %12s %-6s %8s %-12s %s\n", section_.c_str(), "what", "pair", "mode",
                "value", "unit", "ratio", "goal", "ratio to");
  }
  // Only the printed value is scaled, 5000000 ops/s showing as 5.00 M/s; the stored figure keeps
  // the raw number for the JSON.
  const double shown = f.unit == "ops/s" ? f.value / 1e6 : f.value;
  std::printf("%-28s %-30s %-15s %12.2f %-6s", f.name.c_str(), f.pair.c_str(), f.mode.c_str(), shown,
              f.unit == "ops/s" ? "M/s" : f.unit.c_str());
  if (f.ratio > 0)
    std::printf(" %8.3f", f.ratio);
  else
    std::printf(" %8s", "-");
  char goal[32] = "";
  if (f.HasGoal()) std::snprintf(goal, sizeof goal, "%.3f %s", f.goal, f.MeetsGoal() ? "ok" : "BELOW");
  std::printf(" %-12s %s", goal, f.ratioTo.c_str());
  if (!f.note.empty()) std::printf("  [%s]", f.note.c_str());
  std::printf("\n");
  // Shows the row right away even if stdout is a pipe, while later figures are still being
  // measured.
  std::fflush(stdout);
  figures_.push_back(f);
}

void Report::PrintGoals() const {
  std::printf("\n== goals met\n");
  size_t met = 0, all = 0;
  for (size_t i = 0; i < figures_.size(); ++i) {
    const std::string& section = figures_[i].section;
    // A section is handled at its first figure, and the inner loop then counts through the whole
    // list. This relies on a section's figures being adjacent, or it would be counted again.
    if (i > 0 && figures_[i - 1].section == section) continue;
    size_t m = 0, n = 0;
    for (const Figure& f : figures_)
      if (f.section == section && f.HasGoal()) n++, m += f.MeetsGoal();
    // Sections without goals get no line and add nothing to the totals.
    if (n) std::printf("%-12s %zu of %zu\n", section.c_str(), m, n);
    met += m;
    all += n;
  }
  std::printf("%-12s %zu of %zu\n", "all", met, all);
}

bool Report::WriteJson(const char* path, const Machine& m) const {
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  out << "{\n  \"machine\": {\"cpu\": " << JsonString(m.cpu) << ", \"cores\": " << m.cores
      << ", \"compiler\": " << JsonString(m.compiler) << ", \"build_type\": " << JsonString(m.buildType)
      << ", \"icu_version\": " << (m.icuVersion.empty() ? "null" : JsonString(m.icuVersion))
      << ", \"corpus\": " << JsonString(m.corpus) << ", \"corpus_bytes\": " << m.corpusBytes
      << ", \"words\": " << m.words << ", \"repeats\": " << m.repeats << "},\n  \"figures\": [";
  for (size_t i = 0; i < figures_.size(); ++i) {
    const Figure& f = figures_[i];
    // The separator comes before each entry except the first, so no comma trails the last. The
    // value's key depends on the unit: ops_per_s, ms, or mb_per_s for the rest.
    out << (i ? ",\n" : "\n") << "    {\"section\": " << JsonString(f.section) << ", \"name\": " << JsonString(f.name)
        << ", \"pair\": " << JsonString(f.pair) << ", \"mode\": " << JsonString(f.mode) << ", "
        << JsonString(f.unit == "ops/s" ? "ops_per_s" : f.unit == "ms" ? "ms" : "mb_per_s") << ": " << JsonNumber(f.value)
        << ", \"ratio\": " << (f.ratio > 0 ? JsonNumber(f.ratio) : "null")
        << ", \"ratio_to\": " << JsonString(f.ratioTo);
    // The goal keys are left out when there is no goal, whereas a missing ratio is written as
    // null.
    if (f.HasGoal())
      out << ", \"goal\": " << JsonNumber(f.goal) << ", \"goal_text\": " << JsonString(f.goalText)
          << ", \"meets_goal\": " << (f.MeetsGoal() ? "true" : "false");
    if (!f.note.empty()) out << ", \"note\": " << JsonString(f.note);
    out << "}";
  }
  out << "\n  ]\n}\n";
  return static_cast<bool>(out);
}

}  // namespace bench
