#include <algorithm>
#include <utility>
#include <vector>

#include "binding/binding.hpp"
#include "exports.hpp"

namespace quillmere {
namespace {

using Point = std::pair<double, double>;

// Positive for a counter-clockwise turn o -> a -> b, negative for a clockwise
// one, zero when collinear. Evaluated exactly as written: two products, then
// their difference, each rounded on its own.
double cross(const Point& o, const Point& a, const Point& b) {
  return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
}

// The partial order of doubles: NaN has no place in it, and meeting one ends
// the call rather than handing the sort an inconsistent answer.
bool less_by_x_then_y(const Point& a, const Point& b) {
  if (a.first < b.first) return true;
  if (a.first > b.first) return false;
  if (a.first != b.first) binding::fault("called `Option::unwrap()` on a `None` value");
  if (a.second < b.second) return true;
  if (a.second > b.second || a.second == b.second) return false;
  binding::fault("called `Option::unwrap()` on a `None` value");
}

// Appends p to a chain after dropping every point that would make a clockwise
// or straight turn; a NaN turn is never <= 0.0, so it keeps the point.
void extend_chain(std::vector<Point>& chain, const Point& p) {
  while (chain.size() >= 2 && cross(chain[chain.size() - 2], chain.back(), p) <= 0.0) chain.pop_back();
  chain.push_back(p);
}

// Andrew's monotone chain: the hull's corners counter-clockwise from the
// least point. Equal points keep their input order (0.0 and -0.0 are equal).
std::vector<Point> convex_hull(std::vector<Point> points) {
  std::stable_sort(points.begin(), points.end(), less_by_x_then_y);
  std::vector<Point> lower;
  for (const Point& p : points) extend_chain(lower, p);
  std::vector<Point> upper;
  for (auto p = points.rbegin(); p != points.rend(); ++p) extend_chain(upper, *p);
  if (!lower.empty()) lower.pop_back();
  if (!upper.empty()) upper.pop_back();
  lower.insert(lower.end(), upper.begin(), upper.end());
  return lower;
}

}  // namespace

const binding::Function exports::Convex_hull = binding::function<"Convex_hull", &convex_hull, "points">(
    "Computes the convex hull of a set of 2D points and returns it as a list of points.\n\n"
    "This function is the Python interface to the convex hull computation: it takes and returns lists of tuples.\n\n"
    "# Arguments\n\n* `points` - A list of tuples representing the points (x, y).\n\n"
    "# Returns\n\nA list of tuples: the points that form the convex hull, in counter-clockwise order.");

}  // namespace quillmere
