#pragma once

#include <fstream>
#include <stdexcept>
#include <string>

namespace sorvane_test {

// The figure in KiB that `file` under /proc/self reports as `field`.
// Throws std::runtime_error when the kernel does not report it.
inline long proc_self_kib(const std::string& file, const std::string& field) {
  std::ifstream status("/proc/self/" + file);
  const std::string prefix = field + ":";
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, prefix.size(), prefix) == 0) {
      return std::stol(line.substr(prefix.size()));
    }
  }
  throw std::runtime_error("/proc/self/" + file + " has no " + field);
}

// The memory resident now, counted page by page. VmRSS in status comes
// from counters that many kernels update lazily, per thread or per CPU,
// and may lag by hundreds of KiB; smaps_rollup walks the mappings.
inline long resident_kib() { return proc_self_kib("smaps_rollup", "Rss"); }

// The peak of the resident memory so far (VmHWM).
inline long peak_resident_kib() { return proc_self_kib("status", "VmHWM"); }

}  // namespace sorvane_test
