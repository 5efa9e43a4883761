#include "geometry/convex_hull.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "support/checked.hpp"

namespace quillmere::geometry {
namespace {

// Positive for a counter-clockwise turn o -> a -> b, negative for a clockwise
// one, zero when collinear. Evaluated exactly as written: two products, then
// their difference, each rounded on its own.
double cross(const Point& o, const Point& a, const Point& b) {
  return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
}

// The partial order of doubles: NaN has no place in it, and meeting one ends
// the call rather than handing the sort an inconsistent answer. A function
// object, so that the sort inlines it.
struct LessByXThenY {
  bool operator()(const Point& a, const Point& b) const {
    if (a.first < b.first) return true;
    if (a.first > b.first) return false;
    if (a.first != b.first) support::none_unwrapped();
    if (a.second < b.second) return true;
    if (a.second > b.second || a.second == b.second) return false;
    support::none_unwrapped();
  }
};

// An unsigned integer in the order of the double x (never NaN), with -0.0
// mapped like 0.0, to which it is equal.
std::uint64_t order_key(double x) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(x == 0.0 ? 0.0 : x);
  return bits >> 63 ? ~bits : bits | (std::uint64_t{1} << 63);
}

struct Keyed {
  std::uint64_t key;
  std::size_t index;
};

// The points' x keys with their indices, ascending, equal keys in index order:
// a least-significant-digit radix sort, 11 bits a pass, skipping each digit
// that all keys share.
std::vector<Keyed> sorted_x_keys(const std::vector<Point>& points) {
  constexpr int kBits = 11;
  constexpr int kDigits = (64 + kBits - 1) / kBits;
  constexpr std::size_t kMask = (std::size_t{1} << kBits) - 1;
  const std::size_t n = points.size();
  std::vector<Keyed> keyed(n);
  std::vector<std::array<std::size_t, kMask + 1>> counts(kDigits);
  for (std::size_t i = 0; i < n; ++i) {
    keyed[i] = {order_key(points[i].first), i};
    for (int d = 0; d < kDigits; ++d) ++counts[d][(keyed[i].key >> (kBits * d)) & kMask];
  }
  std::vector<Keyed> scratch(n);
  for (int d = 0; d < kDigits; ++d) {
    auto& offsets = counts[d];
    if (std::find(offsets.begin(), offsets.end(), n) != offsets.end()) continue;
    std::size_t sum = 0;
    for (std::size_t& count : offsets) sum += std::exchange(count, sum);
    for (const Keyed& k : keyed) scratch[offsets[(k.key >> (kBits * d)) & kMask]++] = k;
    keyed.swap(scratch);
  }
  return keyed;
}

// The stable sort by x, then y among equal x. From some 1500 points on, a
// radix sort of the x keys replaces the comparison sort, whose unpredictable
// branches would dominate the whole call; it is stable too, so only runs of
// equal x are left for the comparator to order by y. Either way the
// comparator meets every NaN that a comparison sort meets: any NaN x when
// there are two points or more, a NaN y beside an equal x.
void sort_points(std::vector<Point>& points) {
  constexpr std::size_t kRadixFrom = 1500;  // about where the two cost the same
  const std::size_t n = points.size();
  if (n < kRadixFrom) {
    std::stable_sort(points.begin(), points.end(), LessByXThenY{});
    return;
  }
  for (const Point& p : points) {
    if (std::isnan(p.first)) support::none_unwrapped();
  }
  std::vector<Keyed> keyed = sorted_x_keys(points);
  std::vector<Point> sorted(n);
  for (std::size_t i = 0; i < n; ++i) sorted[i] = points[keyed[i].index];
  for (std::size_t begin = 0; begin < n;) {
    std::size_t end = begin + 1;
    while (end < n && keyed[end].key == keyed[begin].key) ++end;
    if (end - begin > 1) std::stable_sort(sorted.begin() + begin, sorted.begin() + end, LessByXThenY{});
    begin = end;
  }
  points.swap(sorted);
}

// Appends p to a chain after dropping every point that would make a clockwise
// or straight turn; a NaN turn is never <= 0.0, so it keeps the point.
void extend_chain(std::vector<Point>& chain, const Point& p) {
  while (chain.size() >= 2 && cross(chain[chain.size() - 2], chain.back(), p) <= 0.0) chain.pop_back();
  chain.push_back(p);
}

}  // namespace

std::vector<Point> convex_hull(std::vector<Point> points) {
  sort_points(points);
  std::vector<Point> lower;
  for (const Point& p : points) extend_chain(lower, p);
  std::vector<Point> upper;
  for (auto p = points.rbegin(); p != points.rend(); ++p) extend_chain(upper, *p);
  if (!lower.empty()) lower.pop_back();
  if (!upper.empty()) upper.pop_back();
  lower.insert(lower.end(), upper.begin(), upper.end());
  return lower;
}

}  // namespace quillmere::geometry
