/*
 * Pulls typed values out of a command's JSON arguments. The extractors look their key up through
 * one shared helper, check the JSON type and return either the C++ value or an error naming the
 * command and key. Types are not coerced: the string "5" is refused where a number is expected. No
 * state is kept between calls.
 */
#include "lib/args.h"

#include <cmath>

namespace tillro::args {
namespace {

// Words the found value for an "invalid type" error. Scalars show their value through dump(), so
// the text abc reads as string "abc" with its quotes; arrays and objects show just their kind.
std::string describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::string: return "string " + v.dump();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + v.dump() + "`";
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

Error invalid(const std::string& cmd, const std::string& key, const Json& v, const std::string& expected) {
  return err("invalid args `" + key + "` for command `" + cmd + "`: invalid type: " + describe(v) + ", expected " +
             expected);
}

Error missing(const std::string& cmd, const std::string& key) {
  return err("command " + cmd + " missing required key " + key);
}

// Arguments that are not an object count as having no keys, so a required key is then reported as
// missing. The pointer refers into `args` and must not outlive it.
const Json* find(const Json& args, const std::string& key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

}  // namespace

Result<std::string> required_string(const Json& args, const std::string& cmd, const std::string& key) {
  const Json* v = find(args, key);
  if (!v) return missing(cmd, key);
  // A key that is present but null gets past the missing check and fails here as "invalid type:
  // null".
  if (!v->is_string()) return invalid(cmd, key, *v, "a string");
  return v->get<std::string>();
}

Result<std::optional<std::string>> optional_string(const Json& args, const std::string& cmd, const std::string& key) {
  const Json* v = find(args, key);
  if (!v || v->is_null()) return std::optional<std::string>{};
  if (!v->is_string()) return invalid(cmd, key, *v, "a string");
  return std::optional<std::string>(v->get<std::string>());
}

Result<std::optional<bool>> optional_bool(const Json& args, const std::string& cmd, const std::string& key) {
  const Json* v = find(args, key);
  if (!v || v->is_null()) return std::optional<bool>{};
  if (!v->is_boolean()) return invalid(cmd, key, *v, "a boolean");
  return std::optional<bool>(v->get<bool>());
}

Result<std::uint32_t> required_u32(const Json& args, const std::string& cmd, const std::string& key) {
  const Json* v = find(args, key);
  if (!v) return missing(cmd, key);
  if (v->is_number_unsigned() && v->get<std::uint64_t>() <= UINT32_MAX) return static_cast<std::uint32_t>(v->get<std::uint64_t>());
  // Covers integers stored as signed. 4294967296 fails this range test and the one above, and so
  // gets the "invalid value" text below; 1.5 is no integer and gets "invalid type".
  if (v->is_number_integer() && v->get<std::int64_t>() >= 0 && v->get<std::int64_t>() <= UINT32_MAX)
    return static_cast<std::uint32_t>(v->get<std::int64_t>());
  if (v->is_number_integer() || v->is_number_unsigned())
    return err("invalid args `" + key + "` for command `" + cmd + "`: invalid value: integer `" + v->dump() +
               "`, expected u32");
  return invalid(cmd, key, *v, "u32");
}

Result<std::vector<std::uint8_t>> required_bytes(const Json& args, const std::string& cmd, const std::string& key) {
  const Json* v = find(args, key);
  if (!v) return missing(cmd, key);
  if (!v->is_array()) return invalid(cmd, key, *v, "a sequence");
  std::vector<std::uint8_t> out;
  out.reserve(v->size());
  for (const Json& b : *v) {
    // The first bad element fails the whole call: 256 as an invalid value, "a" as an invalid type.
    // An empty array gives an empty vector.
    bool in_range = (b.is_number_unsigned() && b.get<std::uint64_t>() <= 255) ||
                    (b.is_number_integer() && b.get<std::int64_t>() >= 0 && b.get<std::int64_t>() <= 255);
    if (!in_range) {
      if (b.is_number_integer() || b.is_number_unsigned())
        return err("invalid args `" + key + "` for command `" + cmd + "`: invalid value: integer `" + b.dump() +
                   "`, expected u8");
      return invalid(cmd, key, b, "u8");
    }
    out.push_back(static_cast<std::uint8_t>(b.get<std::int64_t>()));
  }
  return out;
}

}  // namespace tillro::args
