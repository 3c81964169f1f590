#pragma once

#include <algorithm>
#include <cstdint>
#include <memory_resource>
#include <vector>

// One alignment of a pair, kept as its runs down diagonals (of equal
// elements, for an anchored one), and what finishing along it costs from
// any of its points. A pass over the matrix
// bounds the distance from above with it: the true values of two cells
// (i, j) and (P, T) differ by at most |i - P| + |j - T|, since neighbouring
// cells differ by at most one, so a cell whose value the pass knows to be
// at most v gives
//   d <= v + |i - P| + |j - T| + (what the route costs from (P, T) on)
// for any point (P, T) of the route. A pass whose limit is looser than the
// route's cost so tightens as it goes: its limit falls to what it has
// found cheaper than the route so far plus what the route costs after.
// Cells are (rows, columns) = (pattern elements, text elements) taken.
namespace qorv::functor::kernel {

class FinishingRoute {
 public:
  // A point of the route and what the route costs from it to the end.
  struct Point {
    std::int64_t row;
    std::int64_t column;
    std::int64_t cost_after;
  };

  explicit FinishingRoute(std::pmr::memory_resource& memory) : runs_(&memory) {}

  // Adds the next run of `length` columns from cell (row, column), reached
  // at a cost of `cost_before` along the route, along which the route goes
  // down the diagonal and pays `cost_within` (none where the run's elements
  // are equal): its cost from a point of the run is taken as from the
  // run's start, the true one when the run's elements are equal.
  void add_run(int row, int column, int length, std::int64_t cost_before,
               std::int64_t cost_within = 0) {
    runs_.push_back({row, column, length, cost_before, cost_within});
  }
  // Ends the route at cell (rows, columns), the matrix's last, reached at a
  // cost of `cost`, the route's whole cost.
  void end(int rows, int columns, std::int64_t cost) {
    runs_.push_back({rows, columns, 0, cost, 0});
    cost_ = cost;
  }

  // Room for `runs` runs and the end, so that adding them allocates once.
  void reserve(std::size_t runs) { runs_.reserve(runs + 1); }
  bool empty() const { return runs_.empty(); }
  // The runs added so far, and dropping those from the `first` on: what a
  // walk added that a measured gap then replaces.
  std::size_t runs() const { return runs_.size(); }
  void drop_runs_from(std::size_t first) { runs_.resize(first); }
  void clear() {
    runs_.clear();
    cost_ = 0;
  }
  std::int64_t cost() const { return cost_; }

  // Whether the route pays most of its cost late: whether the mean column
  // of what it pays, each unit of cost at the middle of the gap or run
  // that pays it, lies past the middle of the text. A pass that narrows
  // keeps its width until the edits it meets have used up its slack, so
  // such a pair costs less read from its end (mirror). An ended route.
  bool costs_mostly_late() const {
    const Run& last = runs_.back();
    double weighted = 0;
    std::int64_t paid = 0;
    double column = 0;
    for (const Run& run : runs_) {
      weighted += static_cast<double>(run.cost_before - paid) * (column + run.column) / 2 +
                  static_cast<double>(run.cost_within) * (run.column + run.length / 2.0);
      paid = run.cost_before + run.cost_within;
      column = static_cast<double>(run.column) + run.length;
    }
    return 2 * weighted > static_cast<double>(cost_) * last.column;
  }

  // Makes this ended route the same alignment read from the last cell of
  // the matrix back, in the matrix of both sides reversed: the cell (i, j)
  // becomes (rows - i, columns - j). What it costs from a point on is
  // what it cost up to that point: the cost before the run that holds it,
  // and the whole run's, which is what the route paid by the point at
  // most.
  void mirror() {
    const Run last = runs_.back();
    std::reverse(runs_.begin(), runs_.end());
    for (Run& run : runs_) {
      const std::int64_t cost_after = run.cost_before + run.cost_within;
      run.row = last.row - run.row - run.length;
      run.column = last.column - run.column - run.length;
      run.cost_before = cost_ - cost_after;
    }
    // The old start is the new end; the old end, now first, starts at
    // (0, 0) at no cost.
    runs_.push_back({last.row, last.column, 0, cost_, 0});
  }

  // The route's points nearest `column`: the point in it where a run crosses
  // the column, else the end of the run before and the start of the run
  // after. Writes one or two points to `points` and returns how many.
  int points_near(std::int64_t column, Point points[2]) const {
    // The first run starting after `column`.
    const auto after = std::upper_bound(
        runs_.begin(), runs_.end(), column,
        [](std::int64_t value, const Run& run) { return value < run.column; });
    int count = 0;
    if (after != runs_.begin()) {
      const Run& before = *(after - 1);
      const std::int64_t into = std::min<std::int64_t>(column - before.column, before.length);
      points[count++] = {before.row + into, before.column + into, cost_ - before.cost_before};
      if (into == column - before.column) return count;
    } else {
      points[count++] = {0, 0, cost_};
    }
    if (after != runs_.end()) {
      points[count++] = {after->row, after->column, cost_ - after->cost_before};
    }
    return count;
  }

  // The bound above for a cell (row, column) of value at most `value`,
  // through the `count` points near its column.
  static std::int64_t bound_through(std::int64_t row, std::int64_t column, std::int64_t value,
                                    const Point* points, int count) {
    std::int64_t best = INT64_MAX;
    for (int p = 0; p < count; ++p) {
      const Point& point = points[p];
      const std::int64_t rows = row > point.row ? row - point.row : point.row - row;
      const std::int64_t columns =
          column > point.column ? column - point.column : point.column - column;
      best = std::min(best, value + rows + columns + point.cost_after);
    }
    return best;
  }

 private:
  struct Run {
    int row;
    int column;
    int length;
    std::int64_t cost_before;
    std::int64_t cost_within;
  };
  std::pmr::vector<Run> runs_;
  std::int64_t cost_ = 0;
};

}  // namespace qorv::functor::kernel
