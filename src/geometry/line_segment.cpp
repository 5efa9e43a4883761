#include <cmath>
#include <utility>

#include "binding/binding.hpp"
#include "exports.hpp"

namespace quillmere {

// A segment of the plane. Each result is its formula evaluated step by
// step, every operation rounded on its own (no hypot, no fused multiply-add),
// so that the bits match the same expression in Python.
struct LineSegment {
  // Python passes the start point, then the end point.
  static LineSegment between(double startx, double starty, double endx, double endy) {
    return LineSegment{startx, endx, starty, endy};
  }

  double startx;
  double endx;
  double starty;
  double endy;

  double length() const {
    double dx = endx - startx;
    double dy = endy - starty;
    return std::sqrt(dx * dx + dy * dy);
  }

  std::pair<double, double> midpoint() const { return {(startx + endx) / 2.0, (starty + endy) / 2.0}; }
};

template <>
const binding::ClassDef binding::class_def<LineSegment> = binding::make_class<LineSegment>(
    "LineSegment", "Represents a line segment between two points.",
    binding::constructor<&LineSegment::between, "startx", "starty", "endx", "endy">(),
    binding::method<"length", &LineSegment::length>(
        "Calculates the length of the line segment.\n\n# Returns\n\n* `f64` - The length of the line segment."),
    binding::method<"midpoint", &LineSegment::midpoint>(
        "Calculates the midpoint of the line segment.\n\n# Returns\n\n* `Point` - The midpoint of the line segment."));

const binding::ClassEntry exports::LineSegment = binding::class_entry<quillmere::LineSegment>;

}  // namespace quillmere
