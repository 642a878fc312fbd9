// The benchmark's figures: one record per measured figure, printed as a
// table on standard output and written as JSON with the machine's facts.
#ifndef TVR_BENCH_REPORT_H
#define TVR_BENCH_REPORT_H

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// One measured figure.  `value` is in `unit` ("MB/s", "ops/s" or "ms");
// `ratio` is value / the value of the figure named by `ratioTo` (0 when
// there is none, for example without ICU).
struct Figure {
  std::string section;  // "reference", "convert", "threads", "compare", "sort", "linearity", "load"
  std::string name;     // what ran: "TvrConvert", "koriva stream", "ICU u_strFromUTF8", ...
  std::string pair;     // "UNICODE->MALTRANS", or the operands ("UTF-8 vs UTF-8")
  std::string mode;     // "whole", "per line", "stream 64 KiB", "4 threads", ...
  std::string unit;     // "MB/s", "ops/s" or "ms"
  double value = 0;
  double ratio = 0;
  std::string ratioTo;  // the reference of `ratio`
  std::string note;     // anything a reader must know (a mismatch, a missing tool)
  double goal = 0;      // the least `ratio` the figure is meant to reach (0: no goal)
  std::string goalText; // that goal as a reader reads it ("0.5 x whole")

  bool HasGoal() const { return goal > 0; }
  bool MeetsGoal() const { return ratio >= goal; }
};

// A figure whose ratio is to `reference` (named `referenceName`; no ratio
// when reference is 0).
Figure MakeFigure(const char* section, const std::string& name, const std::string& pair, const std::string& mode,
                  double value, const char* unit, double reference, const char* referenceName);

// Facts of the run, written beside the figures.
struct Machine {
  std::string cpu;
  unsigned cores = 0;        // hardware threads the process may run on
  std::string compiler;
  std::string buildType;
  std::string icuVersion;    // empty without ICU
  std::string corpus;
  size_t corpusBytes = 0;    // UTF-8
  size_t words = 0;
  int repeats = 0;
};

// The CPU model (from /proc/cpuinfo) and the usable hardware threads.
Machine DescribeMachine();

class Report {
 public:
  // Adds a figure and prints its row at once (a long run shows progress).
  void Add(const Figure& f);
  const std::vector<Figure>& Figures() const { return figures_; }
  // How many figures with a goal meet it, per section.
  void PrintGoals() const;
  // Writes {"machine": {...}, "figures": [...]}; false when the file cannot be written.
  bool WriteJson(const char* path, const Machine& m) const;

 private:
  std::vector<Figure> figures_;
  std::string section_;
};

void PrintMachine(const Machine& m);

}  // namespace bench

#endif  // TVR_BENCH_REPORT_H
