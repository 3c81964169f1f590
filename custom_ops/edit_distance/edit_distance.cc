#include "custom_ops/edit_distance/edit_distance.h"

#include <cstddef>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "absl/strings/str_join.h"
#include "custom_ops/edit_distance/sequence_edit_distance.h"
#include "framework/op_registry.h"
#include "framework/overloaded.h"
#include "framework/visit_pair.h"
#include "glog/logging.h"
#include "nlohmann/json.hpp"

// Streams each argument into `stream`, in order, with nothing between them.
template <typename... Args>
void log_helper(std::ostringstream& stream, Args&&... args) {
  (stream << ... << std::forward<Args>(args));
}

namespace qorv {
namespace {

// Hosts match these log locations; they stay fixed whatever line of this
// file the call sits on.
constexpr int kParsePositionLogLine = 136;
constexpr int kParseConfigLogLine = 137;
constexpr int kEncodingLogLine = 146;
constexpr int kRejectionLogLine = 187;

const char* encoding_label(functor::TextEncoding encoding) {
  return encoding == functor::kUtf8 ? "UTF-8" : "Latin";
}

// The run-time type name of an input; a feature-store map is named by the
// dynamic type of the object (type_info::name() skips a leading '*').
template <typename T>
const char* printed_type_name(const T& value) {
  return typeid(value).name();
}

std::string_view text_of(const std::optional<std::string>& value) {
  return value ? std::string_view(*value) : std::string_view();
}

std::string_view text_of(const std::optional<std::string_view>& value) {
  return value.value_or(std::string_view());
}

// The length of `list` joined, or kMaxSequenceLength + 1 for any longer
// join: summed without overflow, whatever the element sizes.
template <typename Element>
std::size_t joined_length(const std::vector<Element>& list) {
  constexpr std::size_t kTooLong = functor::kMaxSequenceLength + 1;
  std::size_t length = 0;
  for (const Element& element : list) {
    if (element.size() >= kTooLong - length) return kTooLong;
    length += element.size();
  }
  return length;
}

// Appends a view's bytes. An empty view is not read: a host's may hold a
// null pointer, which must not reach memcpy.
void append_view(std::string* text, std::string_view view) {
  if (!view.empty()) text->append(view.data(), view.size());
}

std::string joined(const std::vector<std::string>& list) {
  return absl::StrJoin(list, "");
}

std::string joined(const std::vector<std::string_view>& list) {
  return absl::StrJoin(list, "", append_view);
}

// The elements of `list` concatenated in order. A list too long to compare
// is refused before it is joined, with the distance's own error, so that
// it never costs its joined size in memory.
template <typename Element>
std::string text_of(const std::vector<Element>& list) {
  functor::check_sequence_length(joined_length(list));
  return joined(list);
}

// Names FeatureValue for the pair dispatch in few characters.
struct RowValue {
  using variant = FeatureValue;
};

}  // namespace

int EditDistance::Initialize(const std::string& config) {
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(config);
  } catch (const nlohmann::json::parse_error& error) {
    google::LogMessage(__FILE__, kParsePositionLogLine, google::GLOG_ERROR)
            .stream()
        << "parse error at byte " << error.byte;
    google::LogMessage(__FILE__, kParseConfigLogLine, google::GLOG_ERROR)
            .stream()
        << "config: " << config;
    throw std::runtime_error("parse EditDistance config failed");
  }

  std::string feature_name = document.at("feature_name").get<std::string>();
  feature_name_ = std::move(feature_name);

  const std::string encoding =
      document.value("encoding", std::string("latin"));
  functor_ = std::make_unique<functor::EditDistanceFunctor>(encoding);

  google::LogMessage(__FILE__, kEncodingLogLine, google::GLOG_INFO).stream()
      << feature_name_ << " with text encoding: "
      << encoding_label(functor_->encoding());
  return 0;
}

int EditDistance::distance(std::string_view a, std::string_view b) const {
  if (!functor_) {
    throw std::logic_error(
        "EditDistance: rows processed before a successful Initialize");
  }
  return (*functor_)(a, b);
}

int EditDistance::reject_unsupported_pair(const char* first_type,
                                           const char* second_type) const {
  std::ostringstream stream;
  stream << "unsupported input type: ";
  log_helper(stream, first_type, " vs ", second_type);
  const std::string message = stream.str();
  google::LogMessage(__FILE__, kRejectionLogLine, google::GLOG_ERROR).stream()
      << "feature <" << feature_name_ << "> " << message;
  google::FlushLogFiles(google::GLOG_ERROR);
  throw std::runtime_error("feature <" + feature_name_ + "> " + message);
}

// Made in a function of its own, whose short signature keeps the names of
// the 4,761 dispatch entries short.
auto EditDistance::row_visitor() const {
  using OptionalString = std::optional<std::string>;
  using OptionalView = std::optional<std::string_view>;
  return overloaded{
      [this](const OptionalString& a, const OptionalString& b) -> int {
        return distance(text_of(a), text_of(b));
      },
      [this](const OptionalView& a, const OptionalView& b) -> int {
        return distance(text_of(a), text_of(b));
      },
      [this](const OptionalView& a, const OptionalString& b) -> int {
        return distance(text_of(a), text_of(b));
      },
      [this](const OptionalString& a, const OptionalView& b) -> int {
        return distance(text_of(a), text_of(b));
      },
      [this](const std::vector<std::string>& a,
             const std::vector<std::string>& b) -> int {
        return distance(text_of(a), text_of(b));
      },
      [this](const std::vector<std::string_view>& a,
             const std::vector<std::string_view>& b) -> int {
        return distance(text_of(a), text_of(b));
      },
      // RejectUnsupportedPair: every other pair. Kept thin, since it exists
      // once per pair of kinds: it only names the two kinds.
      [this](const auto& first, const auto& second) -> int {
        return reject_unsupported_pair(printed_type_name(first),
                                       printed_type_name(second));
      },
  };
}

int EditDistance::ProcessWithInt32Outputs(
    const std::vector<FeatureValue>& inputs, std::vector<int>& outputs) {
  outputs.clear();
  if (inputs.size() < 2) {
    outputs.push_back(0);
    return -1;
  }
  // A valueless input raises std::bad_variant_access before any alternative.
  outputs.push_back(
      visit_pair<RowValue>(row_visitor(), inputs[0], inputs[1]));
  return 0;
}

template <typename Output, typename Convert>
int EditDistance::process_converted(const std::vector<FeatureValue>& inputs,
                                    std::vector<Output>& outputs,
                                    Convert convert) {
  std::vector<int> distances;
  // Through the interface, so that a derived operator's override runs.
  IFeatureOP& self = *this;
  const int status = self.ProcessWithInt32Outputs(inputs, distances);
  if (status != 0) return status;
  outputs.clear();
  outputs.reserve(distances.size());
  for (const int d : distances) outputs.push_back(convert(d));
  return 0;
}

int EditDistance::ProcessWithStrOutputs(const std::vector<FeatureValue>& inputs,
                                        std::vector<std::string>& outputs) {
  return process_converted(inputs, outputs,
                           [](int d) { return std::to_string(d); });
}

int EditDistance::ProcessWithInt64Outputs(
    const std::vector<FeatureValue>& inputs, std::vector<long>& outputs) {
  return process_converted(inputs, outputs,
                           [](int d) { return static_cast<long>(d); });
}

int EditDistance::ProcessWithFloatOutputs(
    const std::vector<FeatureValue>& inputs, std::vector<float>& outputs) {
  return process_converted(inputs, outputs,
                           [](int d) { return static_cast<float>(d); });
}

int EditDistance::ProcessWithDoubleOutputs(
    const std::vector<FeatureValue>& inputs, std::vector<double>& outputs) {
  return process_converted(inputs, outputs,
                           [](int d) { return static_cast<double>(d); });
}

}  // namespace qorv

extern "C" qorv::IFeatureOP* createEditDistance() {
  return new qorv::EditDistance();
}

namespace {

// Load-time registration, before a host can reach any entry point.
const bool kRegisteredAtLoad = [] {
  qorv::PluginRegistry::registerPlugin("EditDistance", createEditDistance);
  return true;
}();

}  // namespace
