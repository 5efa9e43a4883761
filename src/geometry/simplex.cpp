#include "geometry/simplex.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "support/checked.hpp"
#include "support/platform.hpp"
#include "support/signals.hpp"

namespace quillmere::geometry {
namespace {

// Brent's cycle detection over the states of the tableau: a snapshot taken
// after step 1, 2, 4, 8, ... is compared bit for bit after every step, so a
// repeat is found within a few periods of its start and never falsely.
class RepeatWatch {
 public:
  bool repeated(const std::vector<double>& state) {
    ++steps_;
    if (steps_ > 1 && std::memcmp(state.data(), snapshot_.data(), state.size() * sizeof(double)) == 0) return true;
    if ((steps_ & (steps_ - 1)) == 0) snapshot_ = state;
    return false;
  }

 private:
  std::uint64_t steps_ = 0;
  std::vector<double> snapshot_;
};

// row[j] / divisor, each quotient rounded on its own.
void divide_row(double* QUILLMERE_RESTRICT row, double divisor, std::size_t n) {
  for (std::size_t j = 0; j < n; ++j) row[j] = row[j] / divisor;
}

// row[j] - pivot[j] * multiplier: the product rounded, then the difference
// (never fused). Nothing is skipped, so inf * 0 still gives NaN.
void eliminate(double* QUILLMERE_RESTRICT row, const double* QUILLMERE_RESTRICT pivot, double multiplier,
               std::size_t n) {
  for (std::size_t j = 0; j < n; ++j) row[j] = row[j] - pivot[j] * multiplier;
}

}  // namespace

Simplex Simplex::from_rows(const std::vector<std::vector<double>>& rows) {
  std::size_t m = rows.size();
  std::size_t n = support::at(rows, 0).size();
  std::size_t total = 0;
  for (const auto& row : rows) total += row.size();
  std::size_t cells;
  if (support::mul_overflows(m, n, &cells) || cells > total) {
    support::fault("called `Result::unwrap()` on an `Err` value: ShapeError/OutOfBounds: out of bounds indexing");
  }
  bool ragged = std::any_of(rows.begin(), rows.end(), [n](const auto& row) { return row.size() != n; });
  if (cells < total || ragged) {
    support::fault("called `Result::unwrap()` on an `Err` value: ShapeError/IncompatibleShape: incompatible shapes");
  }
  Simplex simplex;
  simplex.rows_ = m;
  simplex.cols_ = n;
  simplex.cells_.reserve(cells);
  for (const auto& row : rows) simplex.cells_.insert(simplex.cells_.end(), row.begin(), row.end());
  simplex.basis_ = simplex.initial_basis();
  return simplex;
}

std::vector<double> Simplex::solve() {
  Rule rule = Rule::largest_coefficient;
  RepeatWatch watch;
  support::SignalCheck signals(1);  // a pivot rewrites the whole tableau, however wide
  for (;;) {
    std::optional<std::size_t> col = find_pivot_col(rule);
    if (!col) break;
    pivot(find_pivot_row(*col, rule), *col);
    signals.tick();
    if (watch.repeated(cells_)) {
      if (rule == Rule::bland) support::fault("the simplex method cycles under Bland's rule");
      rule = Rule::bland;
      watch = RepeatWatch{};
    }
  }
  return extract_solution();
}

// A constraint row's basic column: the rightmost variable column holding
// exactly 1.0 in that row and exactly 0.0 in every other row, the objective
// row included. A column with a cost in the objective row is not basic,
// whatever the constraint rows hold.
std::vector<std::optional<std::size_t>> Simplex::initial_basis() const {
  std::vector<std::optional<std::size_t>> basis(constraints());
  if (cols_ == 0) return basis;
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  constexpr std::size_t kMany = kNone - 1;
  std::vector<std::size_t> nonzero_row(cols_ - 1, kNone);  // per column: its one nonzero row, or none, or many
  for (std::size_t i = 0; i < constraints(); ++i) {
    for (std::size_t j = 0; j + 1 < cols_; ++j) {
      if (row(i)[j] != 0.0) nonzero_row[j] = nonzero_row[j] == kNone ? i : kMany;
    }
  }
  const double* objective = row(rows_ - 1);
  for (std::size_t j = 0; j + 1 < cols_; ++j) {
    std::size_t i = nonzero_row[j];
    if (i < constraints() && row(i)[j] == 1.0 && objective[j] == 0.0) basis[i] = j;
  }
  return basis;
}

// The entering column: an objective entry below 0.0 (never NaN), the least
// one under the largest coefficient rule, the first one under Bland's.
std::optional<std::size_t> Simplex::find_pivot_col(Rule rule) const {
  std::size_t vars = support::checked_sub(cols_, std::size_t{1});
  const double* objective = row(rows_ - 1);
  std::optional<std::size_t> best;
  for (std::size_t j = 0; j < vars; ++j) {
    if (objective[j] < 0.0 && (!best || objective[j] < objective[*best])) {
      if (rule == Rule::bland) return j;
      best = j;
    }
  }
  return best;
}

// The leaving row: the least ratio rhs / entry over the rows whose entry is
// above 0.0, the first such row on a tie; Bland's rule breaks a tie by the
// lowest basic column instead, rows without one last. An unbounded column,
// or a NaN ratio in a comparison, ends the call.
std::size_t Simplex::find_pivot_row(std::size_t col, Rule rule) const {
  std::optional<std::size_t> best;
  double best_ratio = 0.0;
  auto basic_column = [&](std::size_t i) { return basis_[i].value_or(std::numeric_limits<std::size_t>::max()); };
  for (std::size_t i = 0; i < constraints(); ++i) {
    double entry = row(i)[col];
    if (!(entry > 0.0)) continue;
    double ratio = rhs(i) / entry;
    if (best) {
      if (std::isnan(ratio) || std::isnan(best_ratio)) support::none_unwrapped();
      bool better = ratio < best_ratio ||
                    (rule == Rule::bland && ratio == best_ratio && basic_column(i) < basic_column(*best));
      if (!better) continue;
    }
    best = i;
    best_ratio = ratio;
  }
  return support::unwrap(best);
}

void Simplex::pivot(std::size_t pivot_row, std::size_t pivot_col) {
  double* divided = row(pivot_row);
  divide_row(divided, divided[pivot_col], cols_);
  for (std::size_t i = 0; i < rows_; ++i) {
    if (i == pivot_row) continue;
    double* target = row(i);
    eliminate(target, divided, target[pivot_col], cols_);
  }
  basis_[pivot_row] = pivot_col;
}

// Each constraint row gives its right-hand side to its basic column; a row
// without one (never pivoted, and not in canonical form) to its first
// variable column holding exactly 1.0. Later rows overwrite earlier ones.
std::vector<double> Simplex::extract_solution() const {
  std::size_t vars = cols_ - 1;
  std::vector<double> solution(vars, 0.0);
  for (std::size_t i = 0; i < constraints(); ++i) {
    std::optional<std::size_t> col = basis_[i];
    for (std::size_t j = 0; !col && j < vars; ++j) {
      if (row(i)[j] == 1.0) col = j;
    }
    if (col) solution[*col] = rhs(i);
  }
  return solution;
}

}  // namespace quillmere::geometry
