/*
 * Runs the registered benchmarks and prints ratios and notes after the usual table. Other code
 * fills two lists through add_ratio() and add_note(); main() keeps the reported times by benchmark
 * name while the console table is printed, then divides the registered pairs.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

#include "ratios.h"

namespace tillro::bench {
namespace {

struct Ratio {
  std::string label, numerator, denominator, target;
};

// A function-local static is built on the first call, so static initialisers in other files can
// register before main(), in whatever order they run.
std::vector<Ratio>& ratios() {
  static std::vector<Ratio> r;
  return r;
}

std::vector<std::string>& notes() {
  static std::vector<std::string> n;
  return n;
}

}  // namespace

bool add_ratio(std::string label, std::string numerator, std::string denominator, std::string target) {
  ratios().push_back({std::move(label), std::move(numerator), std::move(denominator), std::move(target)});
  return true;
}

bool add_note(std::string line) {
  notes().push_back(std::move(line));
  return true;
}

}  // namespace tillro::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  struct Collect : benchmark::ConsoleReporter {
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run>& runs) override {
      // The time is in the run's own unit, so both sides of a pair must use the same one.
      for (const auto& r : runs) ns[r.benchmark_name()] = r.GetAdjustedRealTime();
      ConsoleReporter::ReportRuns(runs);
    }
  } reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& r : tillro::bench::ratios()) {
    // A benchmark left out by the command-line filter has no entry here, so its pair is dropped.
    if (!reporter.ns.count(r.numerator) || !reporter.ns.count(r.denominator) || reporter.ns[r.denominator] <= 0)
      continue;
    std::printf("%s: %.2fx%s%s\n", r.label.c_str(), reporter.ns[r.numerator] / reporter.ns[r.denominator],
                r.target.empty() ? "" : "  (target ", r.target.empty() ? "" : (r.target + ")").c_str());
  }
  for (const auto& n : tillro::bench::notes()) std::printf("%s\n", n.c_str());
  benchmark::Shutdown();
  return 0;
}
