#pragma once
// Every class and function of the modules, in registration order. Each is
// defined at the end of the file that implements it.
#include "binding/class.hpp"
#include "binding/function.hpp"

// Until every export has landed, the registration skips the missing ones.
#define QUILLMERE_PENDING __attribute__((weak))

namespace quillmere::exports {

extern const binding::ClassEntry UnionFind QUILLMERE_PENDING;
extern const binding::ClassEntry StackI32 QUILLMERE_PENDING;
extern const binding::ClassEntry StackF64 QUILLMERE_PENDING;
extern const binding::ClassEntry QueueI32 QUILLMERE_PENDING;
extern const binding::ClassEntry QueueF64 QUILLMERE_PENDING;
extern const binding::ClassEntry Heap QUILLMERE_PENDING;
extern const binding::ClassEntry BinarySearchTree QUILLMERE_PENDING;
extern const binding::ClassEntry PriorityQueue QUILLMERE_PENDING;
extern const binding::ClassEntry BTree QUILLMERE_PENDING;
extern const binding::ClassEntry LineSegment QUILLMERE_PENDING;
extern const binding::ClassEntry KdTree QUILLMERE_PENDING;
extern const binding::ClassEntry IntervalTree QUILLMERE_PENDING;
extern const binding::ClassEntry Graph QUILLMERE_PENDING;
extern const binding::ClassEntry Digraph QUILLMERE_PENDING;
extern const binding::ClassEntry WeightedGraph QUILLMERE_PENDING;
extern const binding::ClassEntry SuffixArray QUILLMERE_PENDING;
extern const binding::ClassEntry RWayTrie QUILLMERE_PENDING;
extern const binding::ClassEntry TernarySearchTrie QUILLMERE_PENDING;
extern const binding::ClassEntry NFA QUILLMERE_PENDING;
extern const binding::ClassEntry Symbol QUILLMERE_PENDING;
extern const binding::ClassEntry State QUILLMERE_PENDING;
extern const binding::ClassEntry Regex QUILLMERE_PENDING;
extern const binding::ClassEntry Simplex QUILLMERE_PENDING;

extern const binding::Function Binary_search QUILLMERE_PENDING;
extern const binding::Function Selection QUILLMERE_PENDING;
extern const binding::Function Insertion QUILLMERE_PENDING;
extern const binding::Function Shell QUILLMERE_PENDING;
extern const binding::Function Quick QUILLMERE_PENDING;
extern const binding::Function Merge QUILLMERE_PENDING;
extern const binding::Function Knuth QUILLMERE_PENDING;
extern const binding::Function Convex_hull QUILLMERE_PENDING;
extern const binding::Function Heapsort QUILLMERE_PENDING;
extern const binding::Function MsdRadix QUILLMERE_PENDING;
extern const binding::Function LsdRadix QUILLMERE_PENDING;
extern const binding::Function RadixQuicksort QUILLMERE_PENDING;
extern const binding::Function BrutalForceSearch QUILLMERE_PENDING;
extern const binding::Function KMPSearch QUILLMERE_PENDING;
extern const binding::Function BoyerMooreSearch QUILLMERE_PENDING;
extern const binding::Function RabinKarpSearch QUILLMERE_PENDING;
extern const binding::Function HuffmanCodes QUILLMERE_PENDING;
extern const binding::Function RunLengthEncode QUILLMERE_PENDING;
extern const binding::Function RunLengthDecode QUILLMERE_PENDING;
extern const binding::Function LZWCompress QUILLMERE_PENDING;
extern const binding::Function LZWDecompress QUILLMERE_PENDING;

}  // namespace quillmere::exports
