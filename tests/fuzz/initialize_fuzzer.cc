// Initialize on arbitrary bytes. It returns 0 or throws one of: the
// std::runtime_error "parse EditDistance config failed" of a text that does
// not parse, the JSON library's type_error (302, 304) or out_of_range (403,
// 406), or std::bad_alloc. Anything else leaving it aborts. A configured
// operator is configured again with the same text, which must succeed and
// release the first functor, and then computes one row.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "custom_ops/edit_distance/edit_distance.h"
#include "custom_ops/edit_distance/utf8/utf8_decode.h"
#include "fuzz/fuzz_input.h"
#include "glog/logging.h"
#include "nlohmann/json.hpp"
#include "support/decode_utf8.h"

namespace {

using sorvane_fuzz::check;
using sorvane_fuzz::fail;

// True when Initialize returned 0; false when it threw one of the allowed
// exceptions.
bool initialize(qorv::IFeatureOP& op, const std::string& config) {
  try {
    check(op.Initialize(config) == 0, "Initialize returned non-zero");
    return true;
  } catch (const nlohmann::json::type_error& error) {
    if (error.id != 302 && error.id != 304) {
      fail(std::string("unexpected type_error: ") + error.what());
    }
  } catch (const nlohmann::json::out_of_range& error) {
    if (error.id != 403 && error.id != 406) {
      fail(std::string("unexpected out_of_range: ") + error.what());
    }
  } catch (const nlohmann::json::exception& error) {
    fail(std::string("JSON exception left Initialize: ") + error.what());
  } catch (const std::bad_alloc&) {
  } catch (const std::runtime_error& error) {
    if (typeid(error) != typeid(std::runtime_error) ||
        std::strcmp(error.what(), "parse EditDistance config failed") != 0) {
      fail(std::string("unexpected ") + typeid(error).name() + ": " +
           error.what());
    }
  } catch (const std::exception& error) {
    fail(std::string("unexpected ") + typeid(error).name() + ": " +
         error.what());
  } catch (...) {
    fail("a non-standard exception left Initialize");
  }
  return false;
}

// One row comparing the text with its first half. Whichever encoding the
// text configured, the half is a prefix of the whole both as bytes and as
// decoded units (decode_utf8 gives no unit for a sequence cut short by the
// end of the text), so the distance is the difference of the lengths.
void check_one_row(qorv::IFeatureOP& op, const std::string& text) {
  const std::string_view whole = text;
  const std::string_view half = whole.substr(0, whole.size() / 2);
  const std::vector<FeatureValue> row{std::optional<std::string>(text),
                                      std::optional<std::string_view>(half)};
  std::vector<int> outputs;
  check(op.ProcessWithInt32Outputs(row, outputs) == 0,
        "row of two texts not computed");
  check(outputs.size() == 1, "row of two texts gave other than one output");

  const auto latin = static_cast<int>(whole.size() - half.size());
  const auto utf8 =
      static_cast<int>(qorv::functor::decode_utf8(whole).size() -
                       qorv::functor::decode_utf8(half).size());
  if (outputs[0] != latin && outputs[0] != utf8) {
    fail("distance of a text and its first half is " +
         std::to_string(outputs[0]) + ", neither " + std::to_string(latin) +
         " nor " + std::to_string(utf8));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  // Texts that do not parse log two ERROR lines each; keep the run quiet.
  FLAGS_minloglevel = google::GLOG_FATAL;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string config(reinterpret_cast<const char*>(data), size);
  const std::unique_ptr<qorv::IFeatureOP> op(createEditDistance());
  if (!initialize(*op, config)) return 0;
  check(initialize(*op, config), "second Initialize with the same text failed");
  check_one_row(*op, config);
  return 0;
}
