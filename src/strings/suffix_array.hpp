#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillmere::strings {

// The start of every suffix of the text's bytes in increasing byte-wise
// order; a suffix that is a prefix of another comes first.
class SuffixArray {
 public:
  explicit SuffixArray(std::string_view text);

  std::vector<std::uint64_t> get_suffix_array() const;
  // The starts of the suffixes that begin with `pattern`, in suffix order.
  std::vector<std::uint64_t> search(std::string_view pattern) const;

 private:
  // Offsets in the narrowest type that holds them all (and their complements,
  // which the construction uses as marks): 4 bytes per byte below 2 GiB.
  using Order = std::variant<std::vector<std::int32_t>, std::vector<std::int64_t>>;

  static Order build(std::string_view text);

  std::string text_;
  Order sa_;
};

}  // namespace quillmere::strings
