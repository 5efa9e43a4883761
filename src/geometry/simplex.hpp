#pragma once
#include <cstddef>
#include <optional>
#include <vector>

namespace quillmere::geometry {

// The tableau simplex method on a tableau given in canonical form: rows
// 0..m-2 are constraints and the last row the objective; columns 0..n-2 are
// variables and the last column the right-hand sides.
class Simplex {
 public:
  // Faults unless there is a row and every row has the same length.
  static Simplex from_rows(const std::vector<std::vector<double>>& rows);

  // Pivots until no objective entry is below 0.0. A repeated tableau proves
  // that the largest coefficient rule would cycle forever, and Bland's rule
  // finishes from there. Ctrl-C stops a long solve; the pivots done stay.
  std::vector<double> solve();

 private:
  // Which pivots to take. The caller's tableau is solved with the largest
  // coefficient rule; Bland's rule takes over only once that rule has been seen
  // to return to an earlier tableau, that is, once it can never end.
  enum class Rule { largest_coefficient, bland };

  std::size_t constraints() const { return rows_ - 1; }
  double* row(std::size_t i) { return cells_.data() + i * cols_; }
  const double* row(std::size_t i) const { return cells_.data() + i * cols_; }
  double rhs(std::size_t i) const { return row(i)[cols_ - 1]; }

  std::vector<std::optional<std::size_t>> initial_basis() const;
  std::optional<std::size_t> find_pivot_col(Rule rule) const;
  std::size_t find_pivot_row(std::size_t col, Rule rule) const;
  void pivot(std::size_t pivot_row, std::size_t pivot_col);
  std::vector<double> extract_solution() const;

  std::size_t rows_ = 0;
  std::size_t cols_ = 0;
  std::vector<double> cells_;                        // row-major, rows_ x cols_
  std::vector<std::optional<std::size_t>> basis_;    // per constraint row, kept across calls
};

}  // namespace quillmere::geometry
