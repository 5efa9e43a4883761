// The three entry points of the shared object and their registration tables.
#include "binding/module.hpp"
#include "exports.hpp"

namespace quillmere {
namespace {

using binding::ClassEntry;
using binding::Function;

// Registration order is part of the interface: it is the order of __all__.
const ClassEntry* const main_classes[] = {
    &exports::UnionFind,     &exports::StackI32,     &exports::StackF64,
    &exports::QueueI32,      &exports::QueueF64,     &exports::Heap,
    &exports::BinarySearchTree, &exports::PriorityQueue, &exports::BTree,
    &exports::LineSegment,   &exports::KdTree,       &exports::IntervalTree,
    &exports::Graph,         &exports::Digraph,      &exports::WeightedGraph,
    &exports::SuffixArray,   &exports::RWayTrie,     &exports::TernarySearchTrie,
    &exports::NFA,           &exports::Symbol,       &exports::State,
    &exports::Regex,         &exports::Simplex,
};

const Function* const main_functions[] = {
    &exports::Binary_search,     &exports::Selection,      &exports::Insertion,
    &exports::Shell,             &exports::Quick,          &exports::Merge,
    &exports::Knuth,             &exports::Convex_hull,    &exports::Heapsort,
    &exports::MsdRadix,          &exports::LsdRadix,       &exports::RadixQuicksort,
    &exports::BrutalForceSearch, &exports::KMPSearch,      &exports::BoyerMooreSearch,
    &exports::RabinKarpSearch,   &exports::HuffmanCodes,   &exports::RunLengthEncode,
    &exports::RunLengthDecode,   &exports::LZWCompress,    &exports::LZWDecompress,
};

const ClassEntry* const my_nfa_classes[] = {&exports::State, &exports::Symbol, &exports::NFA};
const ClassEntry* const digraph_classes[] = {&exports::Digraph};

void fill_main(PyObject* module) {
  for (const ClassEntry* entry : main_classes) binding::add_class(module, *entry);
  for (const Function* function : main_functions) binding::add_function(module, *function);
}

template <auto& Classes>
void fill_with(PyObject* module) {
  for (const ClassEntry* entry : Classes) binding::add_class(module, *entry);
}

binding::ModuleDefinition main_module{binding::module_def("quillmere"), &fill_main};
binding::ModuleDefinition my_nfa_module{binding::module_def("my_nfa"), &fill_with<my_nfa_classes>};
binding::ModuleDefinition digraph_module{binding::module_def("digraph"), &fill_with<digraph_classes>};

}  // namespace
}  // namespace quillmere

PyMODINIT_FUNC PyInit_quillmere() { return quillmere::binding::enter_module(quillmere::main_module); }
PyMODINIT_FUNC PyInit_my_nfa() { return quillmere::binding::enter_module(quillmere::my_nfa_module); }
PyMODINIT_FUNC PyInit_digraph() { return quillmere::binding::enter_module(quillmere::digraph_module); }
