#pragma once
// Everything an algorithm file needs from the binding layer.
#include "binary_heap.hpp"
#include "checked.hpp"
#include "class.hpp"
#include "convert.hpp"
#include "errors.hpp"
#include "function.hpp"
#include "hash.hpp"
#include "object.hpp"
#include "os_random.hpp"
#include "print.hpp"
#include "text.hpp"
