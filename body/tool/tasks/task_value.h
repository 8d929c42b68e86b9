#pragma once

#include <nlohmann/json.hpp>

// The values that cross between the threads: null, booleans, 64-bit integers, reals, texts, bytes
// (binary), lists and maps of these, and records as maps. Copying one copies everything it holds.
using TaskValue = nlohmann::ordered_json;
