#include "custom_ops/edit_distance/processor/processor_features.h"
#include "custom_ops/edit_distance/utf8/utf8_decode.h"

#include <atomic>
#include <cstddef>
#include <string_view>

#include "custom_ops/edit_distance/utf8/scalar_decode.h"
#include "custom_ops/edit_distance/utf8/vector_decode.h"

namespace qorv::functor::utf8 {
namespace {

using Decoder = std::size_t (*)(std::string_view, char16_t*);

std::size_t decode_first(std::string_view text, char16_t* units);

// The decoder for this processor, chosen on the first call. Constant
// initialised, so that calls made while the library's statics are set up
// find it too.
std::atomic<Decoder> chosen_decoder{decode_first};

std::size_t decode_first(std::string_view text, char16_t* units) {
  Decoder decoder = decoding::decode_scalar;
#if defined(__x86_64__)
  if (processor::features().ssse3) decoder = decoding::decode_wide;
#endif
  chosen_decoder.store(decoder, std::memory_order_relaxed);
  return decoder(text, units);
}

}  // namespace

std::size_t decode_utf8_units(std::string_view text, char16_t* units) {
  return chosen_decoder.load(std::memory_order_relaxed)(text, units);
}

}  // namespace qorv::functor::utf8
