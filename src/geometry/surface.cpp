// The geometry as Python sees it: the tables of its classes and function, with their docstrings.
#include "binding/binding.hpp"
#include "exports.hpp"
#include "geometry/convex_hull.hpp"
#include "geometry/line_segment.hpp"
#include "geometry/simplex.hpp"

namespace quillmere {

// Registers geometry::LineSegment with Python as LineSegment; its constructor takes start x, start
// y, end x, end y, in that order.
template <>
const binding::ClassDef binding::class_def<geometry::LineSegment> = binding::make_class<geometry::LineSegment>(
    "LineSegment", "Represents a line segment between two points.",
    binding::constructor<[](double startx, double starty, double endx, double endy) {
      // Braced initialisation fills the fields in declaration order (startx, starty, endx, endy),
      // which is the order of these parameters.
      return geometry::LineSegment{startx, starty, endx, endy};
    }, "startx", "starty", "endx", "endy">(),
    binding::method<"length", &geometry::LineSegment::length>(
        "Calculates the length of the line segment.\n\n# Returns\n\n* `f64` - The length of the line segment."),
    binding::method<"midpoint", &geometry::LineSegment::midpoint>(
        "Calculates the midpoint of the line segment.\n\n# Returns\n\n* `Point` - The midpoint of the line segment."));

// Defines the LineSegment entry that exports.hpp declares from its list of classes.
const binding::ClassEntry exports::LineSegment = binding::class_entry<geometry::LineSegment>;

// Simplex is built only through from_rows, which takes the whole tableau as one list of rows and
// faults when that list is empty or ragged.
template <>
const binding::ClassDef binding::class_def<geometry::Simplex> = binding::make_class<geometry::Simplex>(
    "Simplex", "A struct representing a linear programming problem to be solved using the Simplex method.",
    binding::constructor<&geometry::Simplex::from_rows, "tableau">(),
    binding::method<"solve", &geometry::Simplex::solve>(
        "Perform the Simplex method on the given tableau.\n\n# Returns\n\nA vector containing the optimal solution."));

// Defines the Simplex entry declared in exports.hpp.
const binding::ClassEntry exports::Simplex = binding::class_entry<geometry::Simplex>;

// Exported as Convex_hull, as the export list spells it; the corners come back counter-clockwise
// from the least point, and a NaN that the sort meets ends the call.
const binding::Function exports::Convex_hull = binding::function<"Convex_hull", &geometry::convex_hull, "points">(
    "Computes the convex hull of a set of 2D points and returns it as a list of points.\n\n"
    "This function is the Python interface to the convex hull computation: it takes and returns lists of tuples.\n\n"
    "# Arguments\n\n* `points` - A list of tuples representing the points (x, y).\n\n"
    "# Returns\n\nA list of tuples: the points that form the convex hull, in counter-clockwise order.");

}  // namespace quillmere
