/*
 * Picks one site per edit by placement (sites_of) and a kind per edit index (edit_at), then hands
 * the pairs to edited_copy to build the copy. kNamedPlacements fixes the table order and the names
 * that all_placements and placement_name read.
 */
#include "placed_edits.h"

#include <stdexcept>

namespace row_bench {
namespace {

struct NamedPlacement {
  Placement placement;
  const char* name;
};

// In the order of the tables.
constexpr NamedPlacement kNamedPlacements[] = {
    {Placement::kEvenly, "evenly"},
    {Placement::kStart, "at the start"},
    {Placement::kEnd, "at the end"},
    {Placement::kMiddle, "in the middle"},
    {Placement::kBothEnds, "half at each end"},
    {Placement::kOffDiagonal, "insertions early, deletions late"},
};

// The last character of one unit at or before text[site]; 0 when there
// is none, which puts a bunch out of order for edited_copy to refuse.
std::size_t one_unit_back_from(const CodePoints& text, std::size_t site) {
  while (site > 0 && !one_unit(text[site])) --site;
  return site;
}

// Sites of a bunch of `count` edits back from text[to], in text order.
void bunch_backward(const CodePoints& text, std::size_t to, int count,
                    std::vector<std::size_t>& sites) {
  // Gathered backward, then appended reversed to keep text order.
  std::vector<std::size_t> back;
  std::size_t next = to;
  for (int i = 0; i < count; ++i) {
    const std::size_t site = one_unit_back_from(text, next);
    back.push_back(site);
    // Clamps at 0 instead of wrapping: a site at 1 restarts the search at 0.
    next = site > kBunchStride ? site - kBunchStride : 0;
  }
  sites.insert(sites.end(), back.rbegin(), back.rend());
}

// The sites of `placement`: the first character and the last among them.
std::vector<std::size_t> sites_of(const CodePoints& text, int edits,
                                  Placement placement) {
  const std::size_t last = text.size() - 1;
  // The first and last edits are the end substitutions; inner counts those between, at least 1
  // since edits >= 3.
  const int inner = edits - 2;
  std::vector<std::size_t> sites;
  switch (placement) {
    case Placement::kEvenly:
      return even_sites(text, edits);
    case Placement::kStart:
      bunch_forward(text, 0, inner + 1, kBunchStride, sites);
      sites.push_back(last);
      break;
    case Placement::kEnd:
      sites.push_back(0);
      bunch_backward(text, last, inner + 1, sites);
      break;
    case Placement::kMiddle: {
      // Example: 10 edits give inner 8 and span 16, so the bunch starts near the middle at (last -
      // 16) / 2.
      const std::size_t span = kBunchStride * static_cast<std::size_t>(inner);
      sites.push_back(0);
      bunch_forward(text, (last - span) / 2, inner, kBunchStride, sites);
      sites.push_back(last);
      break;
    }
    case Placement::kBothEnds:
    case Placement::kOffDiagonal:
      // Example: 7 edits give inner 5, so 3 sites from the start and 4 back from the end, 7 in
      // all.
      bunch_forward(text, 0, inner / 2 + 1, kBunchStride, sites);
      bunch_backward(text, last, inner - inner / 2 + 1, sites);
      break;
  }
  return sites;
}

Edit edit_at(int e, int edits, Placement placement) {
  if (e == 0 || e == edits - 1) return Edit::kSubstitution;
  if (placement == Placement::kOffDiagonal) {
    // Example: 8 edits make indices 1 to 3 insertions and 4 to 6 deletions, matching the start
    // bunch's sites after its first.
    return e <= (edits - 2) / 2 ? Edit::kInsertion : Edit::kDeletion;
  }
  // Index 0 returned above, so insertions fall at 3, 6 and so on.
  return e % 3 == 0 ? Edit::kInsertion : Edit::kSubstitution;
}

}  // namespace

void bunch_forward(const CodePoints& text, std::size_t from, int count,
                   std::size_t stride, std::vector<std::size_t>& sites) {
  std::size_t next = from;
  for (int i = 0; i < count; ++i) {
    // The stride counts from the moved site, so a skip past a two-unit character shifts the rest
    // of the bunch.
    const std::size_t site = one_unit_from(text, next);
    sites.push_back(site);
    next = site + stride;
  }
}

const std::vector<Placement>& all_placements() {
  static const std::vector<Placement> placements = [] {
    std::vector<Placement> all;
    for (const NamedPlacement& named : kNamedPlacements) {
      all.push_back(named.placement);
    }
    return all;
  }();
  return placements;
}

const char* placement_name(Placement placement) {
  for (const NamedPlacement& named : kNamedPlacements) {
    if (named.placement == placement) return named.name;
  }
  return "";
}

CodePoints placed_edits(const CodePoints& text, int edits, Placement placement,
                        ForeignCharacter foreign) {
  // Checked first: sites_of reads text.size() - 1 and substitutes both end characters.
  if (edits < 3 || text.size() < 2 || !one_unit(text.front()) ||
      !one_unit(text.back())) {
    throw std::invalid_argument(
        "placed edits need three of them and a character of one unit at "
        "each end");
  }
  const std::vector<std::size_t> sites = sites_of(text, edits, placement);
  std::vector<SiteEdit> placed;
  for (int e = 0; e < edits; ++e) {
    placed.push_back(
        {sites[static_cast<std::size_t>(e)], edit_at(e, edits, placement)});
  }
  return edited_copy(text, placed, foreign);
}

// A quarter: 1,024 units hold up to 256 edits.
bool fits(int units, int edits) { return 4 * edits <= units; }

}  // namespace row_bench
