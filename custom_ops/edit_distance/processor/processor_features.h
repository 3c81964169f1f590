#pragma once

// What this processor runs beyond the x86-64 baseline (SSE2): the one
// place where the library asks, for every kernel that comes in builds for
// several instruction sets. Each such kernel keeps a table of its builds,
// each with the feature it needs; its dispatch runs the first build the
// processor has, and the tests run every build it has.
namespace qorv::functor::processor {

struct Features {
  // Byte shuffles (PSHUFB): the vector UTF-8 decoder.
  bool ssse3 = false;
  // 256-bit integer vectors: wide unit compares and their windows.
  bool avx2 = false;
  // 512-bit byte and word compares into mask registers, and the bit
  // manipulation instructions their callers are compiled for.
  bool avx512bw_and_bmi = false;
};

inline Features probe_features() {
  Features features;
#if defined(__x86_64__)
  // The run-time support is set up by a constructor of its own, which may
  // not have run yet when the library's statics are.
  __builtin_cpu_init();
  features.ssse3 = __builtin_cpu_supports("ssse3");
  features.avx2 = __builtin_cpu_supports("avx2");
  features.avx512bw_and_bmi =
      __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("bmi");
#endif
  return features;
}

// The features of this processor, probed once, at the first call.
inline const Features& features() {
  static const Features probed = probe_features();
  return probed;
}

}  // namespace qorv::functor::processor
