// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small helpers shared by the window benchmarks: figures from samples, and the period to measure.
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/support/XSession.h"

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

// A private X server for benchmark `name`, with this process's display set to it; null (and a line saying
// why the benchmark is skipped) when there is none.
inline std::unique_ptr<e2e::XServer> privateDisplay(const char* name) {
  std::string why;
  bool missing = false;
  auto x = e2e::XServer::start(why, missing);
  if (!x) {
    std::printf("%s: skipped (%s)\n", name, why.c_str());
    return nullptr;
  }
  for (const auto& [k, v] : x->env()) ::setenv(k.c_str(), v.c_str(), 1);
  return x;
}

}  // namespace windowbench
