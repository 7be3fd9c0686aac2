// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One row of the figures table that `make bench` prints: a figure of Pellimore's beside the same figure of a
// reference program (one doing the least the job needs) measured in the same run, and their ratio. Every
// benchmark prints its rows with these; bench/run gathers the rows of all of them into one table, so a row
// is a single line: "figure | what | pellimore | reference | ratio".
#include <cmath>
#include <cstdio>
#include <string>

namespace bench {

// `value` with its unit, to `decimals` places ("12.3 ms", "0.41 %").
inline std::string amount(double value, const char* unit, int decimals = 1) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f%s%s", decimals, value, *unit ? " " : "", unit);
  return buf;
}

// "1.23x"; "-" when the reference measured nothing to compare with.
inline std::string ratio(double ours, double reference) {
  if (!(reference > 0) || !std::isfinite(ours)) return "-";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2fx", ours / reference);
  return buf;
}

// A row with its own wording of each column (counts, "a / b" pairs).
inline void figureRow(const std::string& what, const std::string& ours, const std::string& reference,
                      const std::string& ratioText) {
  std::printf("figure | %s | %s | %s | %s\n", what.c_str(), ours.c_str(), reference.c_str(), ratioText.c_str());
  std::fflush(stdout);
}

// A row of two measurements in one unit, with their ratio.
inline void figure(const std::string& what, double ours, double reference, const char* unit, int decimals = 1) {
  figureRow(what, amount(ours, unit, decimals), amount(reference, unit, decimals), ratio(ours, reference));
}

}  // namespace bench
