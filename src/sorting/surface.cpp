/*
 * Exposes the sorting routines to Python as exported function objects. Each is built by
 * binding::function from a name, a callable, its parameter names and a docstring. Most entries
 * bind a sorting function directly. The two string sorts go through local wrappers, which read the
 * list items, sort them and convert the result back into a Python object. sort_doc assembles the
 * shared docstring of the five comparison sorts from an algorithm's name.
 */
#include <string>
#include <string_view>
#include <vector>

#include "binding/binding.hpp"
#include "exports.hpp"
#include "sorting/binary_search.hpp"
#include "sorting/comparison_sorts.hpp"
#include "sorting/radix_sorts.hpp"
#include "sorting/shuffle.hpp"

// The Python surface of the sorting folder.
namespace quillmere {
namespace {

// For "Quick" this gives a docstring starting "Sorts the array using the Quick Sort algorithm.",
// followed by Arguments and Returns sections.
std::string sort_doc(const char* algorithm) {
  return std::string("Sorts the array using the ") + algorithm +
         " Sort algorithm.\n\n# Arguments\n\n* `arr` - The array to be sorted.\n\n# Returns\n\nThe sorted array.";
}

// The string sorts read their items in the body, so that an item's error
// carries no argument name.
binding::Ref msd_radix(binding::ListArg strings) {
  binding::ListItems<std::string_view> items(strings);
  // msd_radix_sort permutes items.values in place, and that same vector is converted back. So the
  // returned list holds the items in sorted order.
  sorting::msd_radix_sort(items.values);
  return binding::Ref::steal(binding::to_python(items.values));
}

binding::Ref radix_quicksort(binding::ListArg arr_py) {
  const binding::ListItems<support::CodePoints> items(arr_py);
  // radix_quicksort decodes every text into this buffer and returns views into it. It must
  // therefore outlive the to_python call below, which it does as a local here.
  std::u32string code_points;
  return binding::Ref::steal(binding::to_python(sorting::radix_quicksort(items.values, code_points)));
}

}  // namespace

// Bound directly. The empty std::optional that binary_search returns for a missing target is the
// case the docstring describes as None.
const binding::Function exports::Binary_search =
    binding::function<"Binary_search", &sorting::binary_search, "array", "target">(
        "Perform a binary search on a sorted array of integers.\n\n"
        "# Arguments\n\n"
        "* `array`: A sorted vector of integers.\n"
        "* `target`: The integer value to search for in the array.\n\n"
        "# Returns\n\n"
        "The index of `target` in `array` if it is found,\n"
        "or `None` if it is not.");

// The five comparison sorts share sort_doc. Each takes and returns its vector by value.
const binding::Function exports::Selection =
    binding::function<"Selection", &sorting::selection_sort, "arr">(sort_doc("Selection").c_str());
const binding::Function exports::Insertion =
    binding::function<"Insertion", &sorting::insertion_sort, "arr">(sort_doc("Insertion").c_str());
const binding::Function exports::Shell =
    binding::function<"Shell", &sorting::shell_sort, "arr">(sort_doc("Shell").c_str());
const binding::Function exports::Quick =
    binding::function<"Quick", &sorting::quick_sort, "arr">(sort_doc("Quick").c_str());
const binding::Function exports::Merge =
    binding::function<"Merge", &sorting::merge_sort, "arr">(sort_doc("Merge").c_str());

// The docstring example sorts the shuffle's output, so it prints the same list whatever order the
// shuffle picks.
const binding::Function exports::Knuth = binding::function<"Knuth", &sorting::knuth_shuffle, "data">(
    "Perform the Knuth Shuffle (Fisher-Yates Shuffle) on a list of integers.\n\n"
    "Returns a new list holding the same values in a random order; every order is\n"
    "equally likely. The list passed in is left unchanged.\n\n"
    "# Arguments\n\n"
    "* `data` - The list of integers to be shuffled.\n\n"
    "# Returns\n\n"
    "A new list with the elements of `data` in random order.\n\n"
    "# Example\n\n"
    "```python\n"
    ">>> from quillmere import Knuth\n"
    ">>> sorted(Knuth([1, 2, 3, 4, 5]))\n"
    "[1, 2, 3, 4, 5]\n"
    "```\n\n"
    "# Note\n\n"
    "Each thread draws from its own generator, seeded from the operating system and\n"
    "reseeded in a forked child, so results are not reproducible between calls or runs.");

// Bound through the local msd_radix wrapper, because sorting::msd_radix_sort works in place on a
// span of views and returns nothing.
const binding::Function exports::MsdRadix = binding::function<"MsdRadix", &msd_radix, "strings">(
    "Perform MSD Radix Sort on a list of strings.\n\n"
    "This function implements the Most Significant Digit (MSD) Radix Sort algorithm\n"
    "to sort a list of strings in lexicographic order.\n\n"
    "Args:\n"
    "    strings: A list of strings to be sorted.\n\n"
    "Returns:\n"
    "    A new list containing the input strings in sorted order.\n\n"
    "Example:\n"
    "    >>> from quillmere import MsdRadix\n"
    "    >>> MsdRadix([\"dog\", \"cat\", \"emu\", \"ant\"])\n"
    "    ['ant', 'cat', 'dog', 'emu']");

// Takes unsigned 32-bit values, unlike the signed ones of the comparison sorts.
const binding::Function exports::LsdRadix = binding::function<"LsdRadix", &sorting::lsd_radix_sort, "arr">(
    "Sorts a list of integers using LSD (Least Significant Digit) Radix Sort.\n\n"
    "# Arguments\n\n"
    "* `arr` - The vector of integers to be sorted.\n\n"
    "# Returns\n\n"
    "A sorted vector of integers.\n");

// Bound through the local radix_quicksort wrapper, whose parameter name arr_py is the one listed
// here.
const binding::Function exports::RadixQuicksort =
    binding::function<"RadixQuicksort", &radix_quicksort, "arr_py">(
        "Sorts a list of strings using 3-way Radix Quicksort.\n\n"
        "# Arguments\n\n"
        "* `arr_py` - A list of strings to be sorted.\n\n"
        "# Returns\n\n"
        "A sorted vector of strings.\n\n"
        "# Examples\n\n"
        "```python\n"
        ">>> from quillmere import RadixQuicksort\n"
        ">>> RadixQuicksort([\"bc\", \"ab\", \"aa\", \"cb\", \"ac\", \"ca\", \"bb\", \"ba\"])\n"
        "['aa', 'ab', 'ac', 'ba', 'bb', 'bc', 'ca', 'cb']\n"
        "```");

}  // namespace quillmere
