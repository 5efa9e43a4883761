#pragma once
#include <string>
#include <string_view>

#include "binding/text.hpp"

// What the two tries show Python alike: the result of a prefix query and the
// docstrings of their methods.
namespace quillmere {

// The entries that a prefix query found, each stored key once, with views of
// the values in the trie; they become a dict while the trie is still borrowed.
using PrefixMatches = binding::DictEntries<std::string, std::string_view>;

inline constexpr const char* kTrieInsertDoc =
    "Insert a key-value pair into the trie.\n\nArgs:\n    key (str): The key to insert.\n    value (str): The value "
    "associated with the key.";
inline constexpr const char* kTrieSearchDoc =
    "Search for a key in the trie.\n\nArgs:\n    key (str): The key to search for.\n\nReturns:\n    Optional[str]: "
    "The value associated with the key, or None if not found.";
inline constexpr const char* kTriePrefixDoc =
    "Get all key-value pairs in the trie with a given prefix.\n\nArgs:\n    prefix (str): The prefix to search "
    "for.\n\nReturns:\n    Dict[str, str]: A dictionary of key-value pairs with the given prefix.";

}  // namespace quillmere
