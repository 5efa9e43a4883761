#pragma once
#include <cmath>
#include <utility>

namespace quillmere::geometry {

// A segment of the plane. Each result is its formula evaluated step by
// step, every operation rounded on its own (no hypot, no fused multiply-add),
// so that the bits match the same expression in Python.
struct LineSegment {
  double startx;
  double starty;
  double endx;
  double endy;

  double length() const {
    double dx = endx - startx;
    double dy = endy - starty;
    return std::sqrt(dx * dx + dy * dy);
  }

  std::pair<double, double> midpoint() const { return {(startx + endx) / 2.0, (starty + endy) / 2.0}; }
};

}  // namespace quillmere::geometry
