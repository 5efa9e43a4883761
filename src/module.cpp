// The three entry points of the shared object and their registration tables.
#include "binding/module.hpp"
#include "exports.hpp"

namespace quillmere {
namespace {

using binding::ClassEntry;
using binding::Function;

// Each name the list macros hand over becomes the address of its exports entry followed by a
// comma, filling the arrays below.
#define QUILLMERE_ENTRY(name) &exports::name,
const ClassEntry* const main_classes[] = {QUILLMERE_CLASSES(QUILLMERE_ENTRY)};
const Function* const main_functions[] = {QUILLMERE_FUNCTIONS(QUILLMERE_ENTRY)};
#undef QUILLMERE_ENTRY

// The my_nfa module holds exactly these three classes.
const ClassEntry* const my_nfa_classes[] = {&exports::State, &exports::Symbol, &exports::NFA};
const ClassEntry* const digraph_classes[] = {&exports::Digraph};

// Classes are added before the free functions.
void fill_main(PyObject* module) {
  for (const ClassEntry* entry : main_classes) binding::add_class(module, *entry);
  for (const Function* function : main_functions) binding::add_function(module, *function);
}

// Takes the table by reference, so each table gets its own instantiation, usable as a plain
// function pointer.
template <auto& Classes>
void fill_with(PyObject* module) {
  for (const ClassEntry* entry : Classes) binding::add_class(module, *entry);
}

// Pairs each module's name with the function that fills it.
binding::ModuleDefinition main_module{binding::module_def("quillmere"), &fill_main};
binding::ModuleDefinition my_nfa_module{binding::module_def("my_nfa"), &fill_with<my_nfa_classes>};
binding::ModuleDefinition digraph_module{binding::module_def("digraph"), &fill_with<digraph_classes>};

}  // namespace
}  // namespace quillmere

// CPython finds each module by an init function named PyInit_ plus the module name, so these
// suffixes match the names given to module_def.
PyMODINIT_FUNC PyInit_quillmere() { return quillmere::binding::enter_module(quillmere::main_module); }
PyMODINIT_FUNC PyInit_my_nfa() { return quillmere::binding::enter_module(quillmere::my_nfa_module); }
PyMODINIT_FUNC PyInit_digraph() { return quillmere::binding::enter_module(quillmere::digraph_module); }
