#pragma once
// Benchmarks report ratios measured in the same run: each file registers the
// pairs it cares about, and the shared main prints them after the table.
#include <string>

namespace tillro::bench {

// Registers "label: numerator / denominator" to print after the run.
bool add_ratio(std::string label, std::string numerator, std::string denominator, std::string target = "");

// Extra lines (such as peak memory) to print after the ratios.
bool add_note(std::string line);

}  // namespace tillro::bench
