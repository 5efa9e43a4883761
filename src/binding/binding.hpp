#pragma once
// Everything a surface file needs from the binding layer.
#include "class.hpp"
#include "convert.hpp"
#include "errors.hpp"
#include "function.hpp"
#include "object.hpp"
#include "text.hpp"
