#pragma once
#include <utility>
#include <vector>

namespace quillmere::geometry {

using Point = std::pair<double, double>;

// Andrew's monotone chain: the hull's corners counter-clockwise from the
// least point. Equal points keep their input order (0.0 and -0.0 are equal);
// a NaN that the sort by x, then y, meets ends the call.
std::vector<Point> convex_hull(std::vector<Point> points);

}  // namespace quillmere::geometry
