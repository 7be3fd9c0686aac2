#pragma once
// Small helpers shared by the window benchmarks: figures from samples, and the period to measure.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace windowbench {

inline double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p / 100.0 * double(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// Seconds to measure for, from PELLIMORE_BENCH_SECONDS (default `fallback`), for a quick run.
inline double benchSeconds(double fallback) {
  const char* s = std::getenv("PELLIMORE_BENCH_SECONDS");
  const double v = s ? std::atof(s) : 0;
  return v > 0 ? v : fallback;
}

}  // namespace windowbench
