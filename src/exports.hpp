#pragma once
// The one list of the main module's exports, in registration order, which is
// the order of __all__. The declarations below and the module entry both read
// it; each export is defined in its folder's surface file.
#include "binding/class.hpp"
#include "binding/function.hpp"

#define QUILLMERE_CLASSES(X)                                                                   \
  X(UnionFind) X(StackI32) X(StackF64) X(QueueI32) X(QueueF64) X(Heap) X(BinarySearchTree)     \
  X(PriorityQueue) X(BTree) X(LineSegment) X(KdTree) X(IntervalTree) X(Graph) X(Digraph)       \
  X(WeightedGraph) X(SuffixArray) X(RWayTrie) X(TernarySearchTrie) X(NFA) X(Symbol) X(State)   \
  X(Regex) X(Simplex)

#define QUILLMERE_FUNCTIONS(X)                                                                 \
  X(Binary_search) X(Selection) X(Insertion) X(Shell) X(Quick) X(Merge) X(Knuth)               \
  X(Convex_hull) X(Heapsort) X(MsdRadix) X(LsdRadix) X(RadixQuicksort) X(BrutalForceSearch)   \
  X(KMPSearch) X(BoyerMooreSearch) X(RabinKarpSearch) X(HuffmanCodes) X(RunLengthEncode)       \
  X(RunLengthDecode) X(LZWCompress) X(LZWDecompress)

namespace quillmere::exports {

#define QUILLMERE_DECLARE_CLASS(name) extern const binding::ClassEntry name;
#define QUILLMERE_DECLARE_FUNCTION(name) extern const binding::Function name;
QUILLMERE_CLASSES(QUILLMERE_DECLARE_CLASS)
QUILLMERE_FUNCTIONS(QUILLMERE_DECLARE_FUNCTION)
#undef QUILLMERE_DECLARE_CLASS
#undef QUILLMERE_DECLARE_FUNCTION

}  // namespace quillmere::exports
