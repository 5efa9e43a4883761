#pragma once
// Every class and function of the modules, in registration order. Each is
// defined at the end of the file that implements it.
#include "binding/class.hpp"
#include "binding/function.hpp"

namespace quillmere::exports {

extern const binding::ClassEntry UnionFind;
extern const binding::ClassEntry StackI32;
extern const binding::ClassEntry StackF64;
extern const binding::ClassEntry QueueI32;
extern const binding::ClassEntry QueueF64;
extern const binding::ClassEntry Heap;
extern const binding::ClassEntry BinarySearchTree;
extern const binding::ClassEntry PriorityQueue;
extern const binding::ClassEntry BTree;
extern const binding::ClassEntry LineSegment;
extern const binding::ClassEntry KdTree;
extern const binding::ClassEntry IntervalTree;
extern const binding::ClassEntry Graph;
extern const binding::ClassEntry Digraph;
extern const binding::ClassEntry WeightedGraph;
extern const binding::ClassEntry SuffixArray;
extern const binding::ClassEntry RWayTrie;
extern const binding::ClassEntry TernarySearchTrie;
extern const binding::ClassEntry NFA;
extern const binding::ClassEntry Symbol;
extern const binding::ClassEntry State;
extern const binding::ClassEntry Regex;
extern const binding::ClassEntry Simplex;

extern const binding::Function Binary_search;
extern const binding::Function Selection;
extern const binding::Function Insertion;
extern const binding::Function Shell;
extern const binding::Function Quick;
extern const binding::Function Merge;
extern const binding::Function Knuth;
extern const binding::Function Convex_hull;
extern const binding::Function Heapsort;
extern const binding::Function MsdRadix;
extern const binding::Function LsdRadix;
extern const binding::Function RadixQuicksort;
extern const binding::Function BrutalForceSearch;
extern const binding::Function KMPSearch;
extern const binding::Function BoyerMooreSearch;
extern const binding::Function RabinKarpSearch;
extern const binding::Function HuffmanCodes;
extern const binding::Function RunLengthEncode;
extern const binding::Function RunLengthDecode;
extern const binding::Function LZWCompress;
extern const binding::Function LZWDecompress;

}  // namespace quillmere::exports
