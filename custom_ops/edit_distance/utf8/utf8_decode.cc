/*
 * Picks the decoder build for this processor: decoder_builds lists the SSSE3 wide decoder first on
 * x86-64, then the scalar one, and decode_utf8_units calls whichever build processor::picked_build
 * takes from that table.
 */
#include "custom_ops/edit_distance/utf8/utf8_decode.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "custom_ops/edit_distance/processor/processor_builds.h"
#include "custom_ops/edit_distance/processor/processor_features.h"
#include "custom_ops/edit_distance/utf8/scalar_decode.h"
#include "custom_ops/edit_distance/utf8/vector_decode.h"

namespace qorv::functor::utf8 {

std::array<DecoderBuild, kDecoderBuilds> decoder_builds() {
#if defined(__x86_64__)
  // The SSSE3 entry is flagged by processor::features().ssse3; the scalar entry, flagged true,
  // comes last.
  return {{
      {"ssse3", processor::features().ssse3, &decoding::decode_wide},
      {"scalar", true, &decoding::decode_scalar},
  }};
#else
  return {{{"scalar", true, &decoding::decode_scalar}}};
#endif
}

std::size_t decode_utf8_units(std::string_view text, char16_t* units) {
  return processor::picked_build<&decoder_builds>()(text, units);
}

}  // namespace qorv::functor::utf8
