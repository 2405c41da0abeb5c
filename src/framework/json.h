#pragma once
// Records sent to the page keep their field order, so the shell writes
// ordered JSON everywhere.
#include <nlohmann/json.hpp>

namespace tillro {
using Json = nlohmann::ordered_json;
}
