#include "custom_ops/edit_distance/utf8/utf8_decode.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <string_view>

#include "custom_ops/edit_distance/processor/processor_features.h"
#include "custom_ops/edit_distance/utf8/scalar_decode.h"
#include "custom_ops/edit_distance/utf8/vector_decode.h"

namespace qorv::functor::utf8 {
namespace {

using Decoder = decltype(DecoderBuild::function);

std::size_t decode_first(std::string_view text, char16_t* units);

// The decoder for this processor, chosen on the first call. Constant
// initialised, so that calls made while the library's statics are set up
// find it too.
std::atomic<Decoder> chosen_decoder{decode_first};

std::size_t decode_first(std::string_view text, char16_t* units) {
  // The last build, scalar, runs everywhere.
  const Decoder decoder = processor::first_that_runs_here(decoder_builds());
  chosen_decoder.store(decoder, std::memory_order_relaxed);
  return decoder(text, units);
}

}  // namespace

std::array<DecoderBuild, kDecoderBuilds> decoder_builds() {
#if defined(__x86_64__)
  return {{
      {"ssse3", processor::features().ssse3, &decoding::decode_wide},
      {"scalar", true, &decoding::decode_scalar},
  }};
#else
  return {{{"scalar", true, &decoding::decode_scalar}}};
#endif
}

std::size_t decode_utf8_units(std::string_view text, char16_t* units) {
  return chosen_decoder.load(std::memory_order_relaxed)(text, units);
}

}  // namespace qorv::functor::utf8
