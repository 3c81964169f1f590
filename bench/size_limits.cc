#include "size_limits.h"

#include <set>
#include <string>

#include "tests/support/reference_utf8.h"

namespace row_bench {
namespace {

constexpr int kBlockUnits = 64;

// What the tables of a long pattern of `kind` are made of.
struct PatternAlphabet {
  bool all_below_256 = true;
  int high_bytes = 0;  // distinct high bytes of its units
  int distinct_units = 0;
};

// Taken from a text of kLongestUnits units, where every character of the
// kind's alphabets occurs.
PatternAlphabet alphabet_of(const TextKind& kind) {
  RandomTexts texts(11);
  const TextPair pair =
      exact_pair(texts, kind, {kLongestUnits}, PairShape::kUnrelated);
  std::set<char16_t> units;
  std::set<int> high_bytes;
  PatternAlphabet alphabet;
  const std::u16string pattern =
      sorvane_test::reference_utf8_units(pair.first);
  for (const char16_t unit : pattern) {
    units.insert(unit);
    high_bytes.insert(unit >> 8);
    if (unit >= 256) alphabet.all_below_256 = false;
  }
  alphabet.high_bytes = static_cast<int>(high_bytes.size());
  alphabet.distinct_units = static_cast<int>(units.size());
  return alphabet;
}

int plane_table_rows(const PatternAlphabet& alphabet) {
  return 256 + 1 + alphabet.high_bytes;
}

// The most units whose blocks of `rows_per_block` rows take at most
// `words` words.
int units_in_words(int words, int rows_per_block) {
  return kBlockUnits * (words / rows_per_block);
}

std::optional<PairSize> within_size(int units, int longest_units) {
  if (units < 1 || units >= longest_units) return std::nullopt;
  return PairSize{units, 0};
}

}  // namespace

std::optional<PairSize> last_size_within(const SizeLimit& limit,
                                         const TextKind& kind,
                                         int longest_units) {
  const auto within_longest = [longest_units](int units) {
    return within_size(units, longest_units);
  };
  if (limit.measure == LimitMeasure::kUnitsPerText) {
    return within_longest(limit.last_within);
  }
  if (limit.measure == LimitMeasure::kPatternBlocks) {
    return within_longest(kBlockUnits * limit.last_within);
  }
  if (kind.encoding == Encoding::kLatin) return std::nullopt;
  if (limit.measure == LimitMeasure::kUnitsPerPair) {
    const int longer = limit.last_within - limit.shorter_units;
    if (longer <= limit.shorter_units || longer >= longest_units) {
      return std::nullopt;
    }
    return PairSize{limit.shorter_units, longer - limit.shorter_units};
  }
  if (limit.measure == LimitMeasure::kBytesPerPair) {
    int units = 0;
    while (units < longest_units &&
           2 * text_bytes(kind, units + 1) <= limit.last_within) {
      ++units;
    }
    return within_longest(units);
  }
  const PatternAlphabet alphabet = alphabet_of(kind);
  if (limit.measure == LimitMeasure::kByteTableWords) {
    if (!alphabet.all_below_256) return std::nullopt;
    return within_longest(
        units_in_words(limit.last_within, alphabet.distinct_units + 1));
  }
  const int rows = plane_table_rows(alphabet);
  if (limit.measure == LimitMeasure::kSmallAlphabetTableWords) {
    const int units =
        units_in_words(limit.last_within, alphabet.distinct_units + 1);
    // Units not all below 256 take ids only past plane tables.
    if (alphabet.distinct_units > kSmallAlphabet ||
        (!alphabet.all_below_256 &&
         units <= units_in_words(kPlaneTableWordLimit, rows))) {
      return std::nullopt;
    }
    return within_longest(units);
  }
  // Units all below 256 take byte tables, which have neither limit.
  if (alphabet.all_below_256) return std::nullopt;
  if (limit.measure == LimitMeasure::kPlaneTableWords) {
    return within_longest(units_in_words(limit.last_within, rows));
  }
  // Id tables serve patterns too long for plane tables.
  if (alphabet.distinct_units <= kSmallAlphabet) return std::nullopt;
  const int id_units =
      units_in_words(limit.last_within, alphabet.distinct_units + 1);
  if (id_units <= units_in_words(kPlaneTableWordLimit, rows)) {
    return std::nullopt;
  }
  return within_longest(id_units);
}

const char* measure_name(LimitMeasure measure) {
  // In the order of LimitMeasure.
  constexpr const char* kNames[] = {
      "units per text",    "blocks of 64 units of pattern",
      "units per pair",    "bytes per pair",
      "plane-table words", "id-table words",
      "byte-table words",  "id-table words, at most 256 distinct units"};
  return kNames[static_cast<int>(measure)];
}

}  // namespace row_bench
