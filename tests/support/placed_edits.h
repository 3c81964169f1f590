#pragma once

// Edits placed in a long text at a distance known by construction, for
// tests and benchmarks of pairs too long for the two-row algorithm: where
// the edits go (Placement), what they are (Mix), the sites that a
// placement gives edits of given kinds in a text of a given size
// (placed_sites), and a copy of a text of any element type with them made
// (with_edits). The tests and the row benchmark draw their pairs from here.
//
// Why the distance is the number of edits. Every element that a
// substitution or an insertion brings in is foreign: absent from the text.
// With no deletion, the distance is then exactly the number of edits: no
// more, since the edits make it, and no less, since every alignment pays
// at least one for each element of the copy that it does not match with an
// equal element of the text, and each foreign one is such, however close
// the edits lie.
//
// Deletions take that floor away: an alignment may pair a deletion with an
// insertion and pay one substitution for both. Right after a deletion an
// insertion does just that, so no insertion comes fewer than two sites
// after a deletion (least_gap). So does one with nothing but substituted
// elements between the two, as in a run of Mix::kInTurn a stride of 1
// apart, whose count then only bounds the distance. With unedited elements
// between them, the pairing shifts those against the text, and each that
// no longer meets its equal costs one: far more than the pairing saves
// while that span is several times longer than the edits, as between
// insertions bunched at the start and deletions bunched at the end
// (Mix::kInsertionsThenDeletions at Placement::kBothEnds: the alignment
// runs d / 2 diagonals off the main one and back), or between insertions
// and deletions spread far apart. With deletions the number of edits
// bounds the distance, and is the distance by that argument; users that
// take it as exact check their constructions against the two-row
// algorithm at a size small enough for it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane_test {

enum class EditKind { kSubstitution, kInsertion, kDeletion };

// An edit of text[site]; an insertion goes in before it, or after the last
// element when `site` is the text's size. Insertions at one site go in as
// a block, before a substitution or deletion there.
struct SiteEdit {
  std::size_t site;
  EditKind kind;
};

// Where edits go in a text. "Half" is the first count / 2 edits in text
// order, and the rest.
enum class Placement {
  kEvenly,                // evenly from the first element to the last
  kStart,                 // bunched from the first element on
  kEnd,                   // bunched back from the last element
  kMiddle,                // bunched around the middle
  kBothEnds,              // half bunched at the start, half at the end
  kOverTheMiddle,         // evenly over the middle three fifths
  kFirstQuarterThenEnd,   // half evenly over the first quarter, half
                          // bunched at the end
  kStartThenLastQuarter,  // half bunched at the start, half evenly over the
                          // last quarter
};

inline const char* placement_name(Placement placement) {
  switch (placement) {
    case Placement::kEvenly: return "evenly";
    case Placement::kStart: return "at the start";
    case Placement::kEnd: return "at the end";
    case Placement::kMiddle: return "in the middle";
    case Placement::kBothEnds: return "half at each end";
    case Placement::kOverTheMiddle: return "over the middle";
    case Placement::kFirstQuarterThenEnd: return "first quarter, then end";
    case Placement::kStartThenLastQuarter: return "start, then last quarter";
  }
  return "";
}

// What the edits are, in text order.
enum class Mix {
  kSubstitutions,
  kInsertions,
  kEveryThirdInserted,  // every third an insertion: the length difference
                        // grows with the edits
  kInTurn,              // a substitution, an insertion and a deletion in turn
  kInsertionsAndDeletions,   // alternately: the lengths stay about equal
  kInsertionsThenDeletions,  // half, then half
  kDeletionsThenInsertions,
};

inline const char* mix_name(Mix mix) {
  switch (mix) {
    case Mix::kSubstitutions: return "substitutions";
    case Mix::kInsertions: return "insertions";
    case Mix::kEveryThirdInserted: return "every third an insertion";
    case Mix::kInTurn: return "substitutions, insertions, deletions in turn";
    case Mix::kInsertionsAndDeletions: return "insertions and deletions";
    case Mix::kInsertionsThenDeletions: return "insertions, then deletions";
    case Mix::kDeletionsThenInsertions: return "deletions, then insertions";
  }
  return "";
}

// The kinds of `count` edits of `mix`, in text order.
inline std::vector<EditKind> edit_kinds(Mix mix, int count) {
  constexpr EditKind kTurns[] = {EditKind::kSubstitution,
                                 EditKind::kInsertion, EditKind::kDeletion};
  std::vector<EditKind> kinds;
  for (int e = 0; e < count; ++e) {
    const bool early = e < count / 2;
    switch (mix) {
      case Mix::kSubstitutions:
        kinds.push_back(EditKind::kSubstitution);
        break;
      case Mix::kInsertions:
        kinds.push_back(EditKind::kInsertion);
        break;
      case Mix::kEveryThirdInserted:
        kinds.push_back(e % 3 == 2 ? EditKind::kInsertion
                                   : EditKind::kSubstitution);
        break;
      case Mix::kInTurn:
        kinds.push_back(kTurns[e % 3]);
        break;
      case Mix::kInsertionsAndDeletions:
        kinds.push_back(e % 2 == 0 ? EditKind::kInsertion
                                   : EditKind::kDeletion);
        break;
      case Mix::kInsertionsThenDeletions:
        kinds.push_back(early ? EditKind::kInsertion : EditKind::kDeletion);
        break;
      case Mix::kDeletionsThenInsertions:
        kinds.push_back(early ? EditKind::kDeletion : EditKind::kInsertion);
        break;
    }
  }
  return kinds;
}

// A placement of a mix of edits.
struct Layout {
  Placement placement;
  Mix mix;
};

inline std::string layout_name(const Layout& layout) {
  return std::string(placement_name(layout.placement)) + ": " +
         mix_name(layout.mix);
}

// Edits that lie anywhere, whose work and time the search over long pairs
// is held to, in this order: substitutions with every third edit inserted,
// placed evenly and bunched at the start, the end, the middle and half at
// each end; and insertions bunched at the start with deletions bunched at
// the end, whose alignment runs d / 2 diagonals off the main one and back.
inline const Layout kLayoutsAnywhere[] = {
    {Placement::kEvenly, Mix::kEveryThirdInserted},
    {Placement::kStart, Mix::kEveryThirdInserted},
    {Placement::kEnd, Mix::kEveryThirdInserted},
    {Placement::kMiddle, Mix::kEveryThirdInserted},
    {Placement::kBothEnds, Mix::kEveryThirdInserted},
    {Placement::kBothEnds, Mix::kInsertionsThenDeletions},
};

// Sites of a bunch lie this many elements apart by default: never next to
// each other, whatever their kinds.
inline constexpr std::size_t kBunchStride = 2;

// How placed_sites lays out a placement.
struct SiteRules {
  // The sites of a bunch lie `stride` elements apart, an insertion at
  // least two after a deletion (see the top); 0 puts the insertions of a
  // bunch in as one block and the other edits next to each other.
  std::size_t stride = kBunchStride;
  // When given, each step of a bunch is drawn from 1 to `stride` instead:
  // bunches of edits next to each other and a little apart.
  std::mt19937* random_steps = nullptr;
  // The first edit takes the first element and the last edit the last one
  // (an insertion goes after it), wherever the placement puts the others:
  // with both substituted, as sites_end_to_end makes them, the pair has no
  // common prefix or suffix for a library to cut.
  bool at_both_ends = false;
};

// Whether an edit may take the element at a site: false, say, for
// characters of two 16-bit units, which an edit of one unit would leave
// half in place. An empty function takes every element. A site that may
// not be taken moves on, away from where its bunch or its even spread
// begins; insertions move too.
using Editable = std::function<bool(std::size_t site)>;

namespace placed_edits_detail {

// The least distance from the site of an edit of kind `before` to that of
// the next one, of kind `after`: none after an insertion, which takes no
// element; two from a deletion to an insertion, which right after it would
// make one substitution with it (see the top); else the next element.
inline std::int64_t least_gap(EditKind before, EditKind after) {
  if (before == EditKind::kInsertion) return 0;
  if (before == EditKind::kDeletion && after == EditKind::kInsertion) return 2;
  return 1;
}

// The sites of edits of given kinds as they are laid out, by runs of edits
// [begin, end) in text order.
class SiteLayout {
 public:
  SiteLayout(const std::vector<EditKind>& kinds, std::size_t size,
             const SiteRules& rules, const Editable& editable)
      : kinds_(kinds),
        size_(static_cast<std::int64_t>(size)),
        rules_(rules),
        editable_(editable),
        sites_(kinds.size(), 0) {}

  // The last site that edit `end - 1`, the last of a run, can take: after
  // the last element for an insertion.
  std::int64_t last_site(std::size_t end) const {
    return end > 0 && kinds_[end - 1] == EditKind::kInsertion ? size_
                                                              : size_ - 1;
  }

  // Edits [begin, end) evenly from site `first` to site `last`, each at
  // least its least gap after the one before; throws when they run past
  // `last`.
  void evenly(std::size_t begin, std::size_t end, std::int64_t first,
              std::int64_t last) {
    const auto count = static_cast<std::int64_t>(end - begin);
    for (std::int64_t k = 0; k < count; ++k) {
      const std::size_t e = begin + static_cast<std::size_t>(k);
      std::int64_t site =
          count == 1 ? first : first + k * (last - first) / (count - 1);
      if (k > 0) site = std::max(site, sites_[e - 1] + least_gap_before(e));
      sites_[e] = taken_from(site);
      if (sites_[e] > last) {
        throw std::invalid_argument("more edits than their span holds");
      }
    }
  }

  // Edits [begin, end) bunched from site `first` on.
  void forward(std::size_t begin, std::size_t end, std::int64_t first) {
    forward(begin, end, first, steps(begin, end));
  }

  // Edits [begin, end) bunched back from site `last`.
  void backward(std::size_t begin, std::size_t end, std::int64_t last) {
    const std::vector<std::int64_t> gaps = steps(begin, end);
    std::int64_t next = last;
    for (std::size_t e = end; e-- > begin;) {
      sites_[e] = taken_back_from(next);
      next = sites_[e] - gaps[e - begin];
    }
  }

  // Edits [begin, end) bunched around the middle of the text.
  void centred(std::size_t begin, std::size_t end) {
    const std::vector<std::int64_t> gaps = steps(begin, end);
    std::int64_t span = 0;
    for (const std::int64_t gap : gaps) span += gap;
    forward(begin, end, (size_ - span) / 2, gaps);
  }

  void pin_ends() {
    if (sites_.empty()) return;
    sites_.front() = 0;
    if (sites_.size() > 1) sites_.back() = last_site(sites_.size());
  }

  // The sites, once each lies in the text, on an element it may take, and
  // its least gap after the one before; else throws.
  std::vector<SiteEdit> checked() const {
    std::vector<SiteEdit> edits;
    for (std::size_t e = 0; e < sites_.size(); ++e) {
      const std::int64_t site = sites_[e];
      const bool takes_element = kinds_[e] != EditKind::kInsertion;
      if (site < 0 || site > size_ - (takes_element ? 1 : 0) ||
          (takes_element && !may_take(site)) ||
          (e > 0 && site < sites_[e - 1] + least_gap_before(e))) {
        throw std::invalid_argument(
            "the edits do not fit the text as placed");
      }
      edits.push_back({static_cast<std::size_t>(site), kinds_[e]});
    }
    return edits;
  }

 private:
  std::int64_t least_gap_before(std::size_t e) const {
    return least_gap(kinds_[e - 1], kinds_[e]);
  }

  // The steps into each of edits [begin, end) from the one before, the
  // first's 0.
  std::vector<std::int64_t> steps(std::size_t begin, std::size_t end) {
    std::vector<std::int64_t> gaps;
    for (std::size_t e = begin; e < end; ++e) {
      if (e == begin) {
        gaps.push_back(0);
        continue;
      }
      auto step = static_cast<std::int64_t>(rules_.stride);
      if (rules_.random_steps != nullptr && step > 1) {
        step = 1 + static_cast<std::int64_t>((*rules_.random_steps)() %
                                             rules_.stride);
      }
      gaps.push_back(std::max(step, least_gap_before(e)));
    }
    return gaps;
  }

  void forward(std::size_t begin, std::size_t end, std::int64_t first,
               const std::vector<std::int64_t>& gaps) {
    std::int64_t next = first;
    for (std::size_t e = begin; e < end; ++e) {
      if (e > begin) next = sites_[e - 1] + gaps[e - begin];
      sites_[e] = taken_from(next);
    }
  }

  bool may_take(std::int64_t site) const {
    return !editable_ || editable_(static_cast<std::size_t>(site));
  }

  // The first site at or after `site` whose element may be taken, or the
  // end.
  std::int64_t taken_from(std::int64_t site) const {
    while (site >= 0 && site < size_ && !may_take(site)) ++site;
    return site;
  }

  // The last site at or before `site` whose element may be taken, or the
  // end when `site` is there.
  std::int64_t taken_back_from(std::int64_t site) const {
    while (site > 0 && site < size_ && !may_take(site)) --site;
    return site;
  }

  const std::vector<EditKind>& kinds_;
  std::int64_t size_;
  const SiteRules& rules_;
  const Editable& editable_;
  std::vector<std::int64_t> sites_;
};

}  // namespace placed_edits_detail

// The sites of edits of `kinds`, in text order, placed in a text of `size`
// elements as `placement` says. Throws std::invalid_argument when they do
// not fit: past the text, out of order, too many for the span of an even
// placement, or a pinned end that may not be taken.
inline std::vector<SiteEdit> placed_sites(Placement placement,
                                          const std::vector<EditKind>& kinds,
                                          std::size_t size,
                                          const SiteRules& rules = {},
                                          const Editable& editable = {}) {
  placed_edits_detail::SiteLayout sites(kinds, size, rules, editable);
  const std::size_t count = kinds.size();
  const std::size_t half = count / 2;
  const auto elements = static_cast<std::int64_t>(size);
  const std::int64_t last = sites.last_site(count);
  switch (placement) {
    case Placement::kEvenly:
      sites.evenly(0, count, 0, last);
      break;
    case Placement::kStart:
      sites.forward(0, count, 0);
      break;
    case Placement::kEnd:
      sites.backward(0, count, last);
      break;
    case Placement::kMiddle:
      sites.centred(0, count);
      break;
    case Placement::kBothEnds:
      sites.forward(0, half, 0);
      sites.backward(half, count, last);
      break;
    case Placement::kOverTheMiddle:
      sites.evenly(0, count, elements / 5, elements - elements / 5 - 1);
      break;
    case Placement::kFirstQuarterThenEnd:
      sites.evenly(0, half, 0, elements / 4);
      sites.backward(half, count, last);
      break;
    case Placement::kStartThenLastQuarter:
      sites.forward(0, half, 0);
      sites.evenly(half, count, elements - elements / 4, last);
      break;
  }
  if (rules.at_both_ends) sites.pin_ends();
  return sites.checked();
}

// The sites of a bunch of edits of `kinds` from site `first` on, in a text
// of `size` elements; throws as placed_sites does.
inline std::vector<SiteEdit> bunch_sites(std::size_t first,
                                         const std::vector<EditKind>& kinds,
                                         std::size_t size,
                                         const SiteRules& rules = {},
                                         const Editable& editable = {}) {
  placed_edits_detail::SiteLayout sites(kinds, size, rules, editable);
  sites.forward(0, kinds.size(), static_cast<std::int64_t>(first));
  return sites.checked();
}

// The sites of `count` edits of `layout` in a text of `size` elements, the
// first and the last substituted at the text's first and last elements.
inline std::vector<SiteEdit> sites_end_to_end(const Layout& layout, int count,
                                              std::size_t size,
                                              SiteRules rules = {},
                                              const Editable& editable = {}) {
  std::vector<EditKind> kinds = edit_kinds(layout.mix, count);
  if (!kinds.empty()) {
    kinds.front() = EditKind::kSubstitution;
    kinds.back() = EditKind::kSubstitution;
  }
  rules.at_both_ends = true;
  return placed_sites(layout.placement, kinds, size, rules, editable);
}

// Substitutions and insertions each placed on their own, for copies whose
// length difference (the insertions) and distance beyond it (the
// substitutions) are chosen apart: the substitutions in runs, the
// insertions in blocks.
struct SeparatePlacements {
  const char* name;
  Placement substitutions;
  Placement insertions;
};

inline const SeparatePlacements kSeparateAtTheEnds{
    "ends", Placement::kBothEnds, Placement::kBothEnds};
// The substitutions over the middle three fifths, the insertions in one
// block at the middle.
inline const SeparatePlacements kSeparateInTheMiddle{
    "middle", Placement::kOverTheMiddle, Placement::kMiddle};
inline const SeparatePlacements kSeparateSpread{
    "spread", Placement::kEvenly, Placement::kEvenly};
inline const SeparatePlacements kSeparatePlacements[] = {
    kSeparateAtTheEnds, kSeparateInTheMiddle, kSeparateSpread};

// The sites of `substituted` substitutions and `inserted` insertions
// placed as `placements` says in a text of `size` elements; nullopt when
// they do not fit.
inline std::optional<std::vector<SiteEdit>> separate_sites(
    const SeparatePlacements& placements, int substituted, int inserted,
    std::size_t size) {
  SiteRules runs;
  runs.stride = 1;
  SiteRules blocks;
  blocks.stride = 0;
  try {
    std::vector<SiteEdit> edits =
        placed_sites(placements.substitutions,
                     edit_kinds(Mix::kSubstitutions, substituted), size, runs);
    const std::vector<SiteEdit> insertions =
        placed_sites(placements.insertions,
                     edit_kinds(Mix::kInsertions, inserted), size, blocks);
    edits.insert(edits.end(), insertions.begin(), insertions.end());
    return edits;
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

// A copy of `text` with `edits` made, in any order: what a substitution or
// an insertion brings in is foreign(n), n counting those edits from 0 in
// text order. Throws std::invalid_argument when an edit lies past the text
// or two substitutions or deletions take one element.
template <typename Text, typename Foreign>
Text with_edits(const Text& text, std::vector<SiteEdit> edits,
                Foreign foreign) {
  std::stable_sort(edits.begin(), edits.end(),
                   [](const SiteEdit& x, const SiteEdit& y) {
                     if (x.site != y.site) return x.site < y.site;
                     return x.kind == EditKind::kInsertion &&
                            y.kind != EditKind::kInsertion;
                   });
  const auto at = [&text](std::size_t site) {
    return text.begin() + static_cast<std::ptrdiff_t>(site);
  };
  Text copy;
  copy.reserve(text.size() + edits.size());
  std::size_t copied = 0;  // text[0, copied) is in the copy or deleted
  int brought_in = 0;
  for (const SiteEdit& edit : edits) {
    const bool takes_element = edit.kind != EditKind::kInsertion;
    if (edit.site < copied || edit.site > text.size() ||
        (takes_element && edit.site == text.size())) {
      throw std::invalid_argument(
          "an edit past the text, or two that take one element");
    }
    copy.insert(copy.end(), at(copied), at(edit.site));
    copied = takes_element ? edit.site + 1 : edit.site;
    if (edit.kind != EditKind::kDeletion) copy.push_back(foreign(brought_in++));
  }
  copy.insert(copy.end(), at(copied), text.end());
  return copy;
}

// The foreign elements for with_edits that `foreign` holds, in turn; it
// must outlive them.
inline auto in_turn(std::u32string_view foreign) {
  return [foreign](int n) {
    return foreign[static_cast<std::size_t>(n) % foreign.size()];
  };
}

}  // namespace sorvane_test
