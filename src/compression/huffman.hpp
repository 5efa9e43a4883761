#pragma once
#include <string>

#include "support/dict_entries.hpp"
#include "support/text.hpp"

namespace quillmere::compression {

// Each character of the text with its code, in ascending character order;
// none for the empty text. Ties among equal counts are settled by the order
// in which a binary heap pops them, characters entering it in ascending order.
support::DictEntries<char32_t, std::string> huffman_codes(support::CodePoints text);

}  // namespace quillmere::compression
