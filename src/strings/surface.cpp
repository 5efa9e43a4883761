// The Python surface of the string algorithms.
#include "binding/binding.hpp"
#include "exports.hpp"
#include "strings/rway_trie.hpp"
#include "strings/substring_search.hpp"
#include "strings/suffix_array.hpp"
#include "strings/ternary_search_trie.hpp"

namespace quillmere {
namespace {

// The two tries share their methods' docstrings.
constexpr const char* kTrieInsertDoc =
    "Insert a key-value pair into the trie.\n\nArgs:\n    key (str): The key to insert.\n    value (str): The value "
    "associated with the key.";
// Both tries' search returns an optional view, which this docstring shows to Python as
// Optional[str].
constexpr const char* kTrieSearchDoc =
    "Search for a key in the trie.\n\nArgs:\n    key (str): The key to search for.\n\nReturns:\n    Optional[str]: "
    "The value associated with the key, or None if not found.";
// For RWayTrie the matches come depth first from the node that ends the prefix, as its header
// states.
constexpr const char* kTriePrefixDoc =
    "Get all key-value pairs in the trie with a given prefix.\n\nArgs:\n    prefix (str): The prefix to search "
    "for.\n\nReturns:\n    Dict[str, str]: A dictionary of key-value pairs with the given prefix.";

}  // namespace

// The constructor's view is copied into the SuffixArray's own std::string, so the Python text need
// not outlive the object. The "binary search" in the docstring is a partition_point over the
// sorted suffixes, followed by a forward walk while suffixes still start with the pattern. All
// offsets count UTF-8 bytes.
template <>
const binding::ClassDef binding::class_def<strings::SuffixArray> = binding::make_class<strings::SuffixArray>(
    "SuffixArray", "A struct representing a Suffix Array.",
    binding::constructor<[](std::string_view text) { return strings::SuffixArray(text); }, "text">(),
    binding::method<"get_suffix_array", &strings::SuffixArray::get_suffix_array>(
        "Get the suffix array.\n\nReturns:\n    List[int]: The suffix array as a list of integer indices."),
    binding::method<"search", &strings::SuffixArray::search, "pattern">(
        "Perform a binary search to find occurrences of a pattern in the text.\n\nArgs:\n    pattern (str): The "
        "pattern to search for.\n\nReturns:\n    List[int]: A list of starting positions where the pattern occurs in "
        "the text."));

const binding::ClassEntry exports::SuffixArray = binding::class_entry<strings::SuffixArray>;

// A default RWayTrie holds only its root node, which stands for the empty key.
template <>
const binding::ClassDef binding::class_def<strings::RWayTrie> = binding::make_class<strings::RWayTrie>(
    "RWayTrie", "An R-way Trie data structure.", binding::constructor<[] { return strings::RWayTrie{}; }>(),
    binding::method<"insert", &strings::RWayTrie::insert, "key", "value">(kTrieInsertDoc),
    binding::method<"search", &strings::RWayTrie::search, "key">(kTrieSearchDoc),
    binding::method<"keys_with_prefix", &strings::RWayTrie::keys_with_prefix, "prefix">(kTriePrefixDoc));

const binding::ClassEntry exports::RWayTrie = binding::class_entry<strings::RWayTrie>;

// The ternary trie reuses the same three docstrings, so the two classes read alike from Python.
template <>
const binding::ClassDef binding::class_def<strings::TernarySearchTrie> = binding::make_class<strings::TernarySearchTrie>(
    "TernarySearchTrie", "A Ternary Search Trie data structure.",
    binding::constructor<[] { return strings::TernarySearchTrie{}; }>(),
    binding::method<"insert", &strings::TernarySearchTrie::insert, "key", "value">(kTrieInsertDoc),
    binding::method<"search", &strings::TernarySearchTrie::search, "key">(kTrieSearchDoc),
    binding::method<"keys_with_prefix", &strings::TernarySearchTrie::keys_with_prefix, "prefix">(kTriePrefixDoc));

const binding::ClassEntry exports::TernarySearchTrie = binding::class_entry<strings::TernarySearchTrie>;

// The exported name stands as spelled. The result is a signed 64-bit offset: -1 when the pattern
// is longer than the text or absent, and 0 for an empty pattern.
const binding::Function exports::BrutalForceSearch =
    binding::function<"BrutalForceSearch", &strings::brute_force_search, "text", "pattern">(
        "Perform brute force substring search.\n\n# Arguments\n\n* `text` - The text to search within.\n* `pattern` - "
        "The pattern to search for.\n\n# Returns\n\nReturns the index of the first occurrence of `pattern` in `text`, "
        "or `-1` if not found.");

// Overlapping matches are all kept: text "aaa" with pattern "aa" gives [0, 1]. An empty pattern
// gives every offset 0..n, so n + 1 entries.
const binding::Function exports::KMPSearch = binding::function<"KMPSearch", &strings::kmp_search, "text", "pattern">(
    "Returns a vector of indices where the pattern matches in the text using KMP algorithm.\n\n# Arguments\n\n* "
    "`text` - The text to search for the pattern.\n* `pattern` - The pattern to search for in the text.\n\n# "
    "Returns\n\nA Python list containing the indices where the pattern matches in the text.");

// The empty optional is the no-match result. An empty pattern gives 0. A pattern longer than the
// text needs no separate test, because the first window end m - 1 is already past the text.
const binding::Function exports::BoyerMooreSearch =
    binding::function<"BoyerMooreSearch", &strings::boyer_moore_search, "text", "pattern">(
        "Implements the Boyer-Moore string search algorithm.");

// `prime` never changes the list, since every hash hit is confirmed with memcmp. A prime of zero
// faults only when 0 < m <= n. For an empty pattern or a pattern longer than the text, the
// function returns before the Modulus is built, so no fault is raised.
const binding::Function exports::RabinKarpSearch =
    binding::function<"RabinKarpSearch", &strings::rabin_karp_search, "text", "pattern", "prime">(
        "Rabin-Karp algorithm for substring search.\n\n# Arguments\n\n* `text` - The text in which to search for the "
        "pattern.\n* `pattern` - The pattern to search for.\n* `prime` - A prime number to use for hashing.\n\n# "
        "Returns\n\nA list of starting indices where the pattern is found in the text.");

}  // namespace quillmere
