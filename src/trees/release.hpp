#pragma once
#include <utility>

namespace quillmere::trees {

// Frees a binary tree whose nodes own their children through `left` and
// `right` links, in constant native stack and no extra memory: rotate right at
// the top while it has a left child, otherwise drop the top and go on with its
// right child. The default recursive release would take one native frame per
// level, and an unbalanced tree of sorted inserts is one level per node.
template <class Link>
void release_tree(Link& root) noexcept {
  while (root) {
    if (root->left) {
      Link left = std::move(root->left);
      root->left = std::move(left->right);
      left->right = std::move(root);
      root = std::move(left);
    } else {
      root = std::move(root->right);  // detaches the child before the old top is freed
    }
  }
}

}  // namespace quillmere::trees
