#pragma once
// Everything an algorithm file needs from the binding layer.
#include "class.hpp"
#include "convert.hpp"
#include "errors.hpp"
#include "function.hpp"
#include "object.hpp"
#include "support/binary_heap.hpp"
#include "support/checked.hpp"
#include "support/hash.hpp"
#include "support/os_random.hpp"
#include "support/print.hpp"
#include "support/signals.hpp"
#include "support/text.hpp"
#include "text.hpp"

namespace quillmere::binding {
using namespace support;
}
