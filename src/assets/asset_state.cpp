/*
 * Turns the store's state records into JSON and back, and replaces or removes the files that hold
 * them. Reading runs in two stages: the file is parsed to an object, then the required keys are
 * checked by type, and a failure at either stage gives an empty optional. Writing takes the JSON
 * of a to_json overload through write_json_atomic, whose steps must keep their order. There is no
 * locking here, so callers must keep writes to the same path apart.
 */
#include "assets/asset_state.h"

#include <fstream>
#include <iterator>

namespace tillro::assets {
namespace {

// Leaves `out` untouched on failure. A value such as -7, 7.5 or "7" is refused, not converted.
bool get_u64(const Json& json, const char* key, std::uint64_t& out) {
  auto it = json.find(key);
  if (it == json.end() || !it->is_number_unsigned()) return false;
  out = it->get<std::uint64_t>();
  return true;
}

bool get_string(const Json& json, const char* key, std::string& out) {
  auto it = json.find(key);
  if (it == json.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

std::optional<Json> read_object(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  // With exceptions off, malformed text, an empty file included, comes back as a discarded value
  // instead of a throw.
  Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  return json;
}

}  // namespace

Json to_json(const PreviousAsset& record) {
  Json json = Json::object();
  json["generation"] = record.generation;
  json["label"] = record.label;
  json["dir"] = record.dir;
  return json;
}

Json to_json(const ActiveAsset& record) {
  Json json = Json::object();
  json["generation"] = record.generation;
  json["label"] = record.label;
  json["dir"] = record.dir;
  json["shellVersion"] = record.shell_version;
  // Written as null instead of left out when there is no fallback; the reader takes null and a
  // missing key alike.
  json["previous"] = record.previous ? to_json(*record.previous) : Json(nullptr);
  return json;
}

Json to_json(const ConfirmAsset& record) {
  Json json = Json::object();
  json["generation"] = record.generation;
  return json;
}

std::optional<ActiveAsset> active_asset_from_json(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  ActiveAsset record;
  if (!get_u64(json, "generation", record.generation) || !get_string(json, "label", record.label) ||
      !get_string(json, "dir", record.dir) || !get_string(json, "shellVersion", record.shell_version))
    return std::nullopt;
  auto prev = json.find("previous");
  if (prev != json.end() && !prev->is_null()) {
    // A damaged fallback makes the whole record invalid, so that it can't pass for a record that
    // has none.
    if (!prev->is_object()) return std::nullopt;
    PreviousAsset previous;
    if (!get_u64(*prev, "generation", previous.generation) || !get_string(*prev, "label", previous.label) ||
        !get_string(*prev, "dir", previous.dir))
      return std::nullopt;
    record.previous = std::move(previous);
  }
  return record;
}

std::optional<ConfirmAsset> confirm_asset_from_json(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  ConfirmAsset record;
  if (!get_u64(json, "generation", record.generation)) return std::nullopt;
  return record;
}

std::optional<ActiveAsset> read_active_json(const std::filesystem::path& path) {
  auto json = read_object(path);
  return json ? active_asset_from_json(*json) : std::nullopt;
}

std::optional<ConfirmAsset> read_confirm_json(const std::filesystem::path& path) {
  auto json = read_object(path);
  return json ? confirm_asset_from_json(*json) : std::nullopt;
}

Status write_json_atomic(FileOps& ops, const std::filesystem::path& path, const Json& record) {
  std::string bytes;
  try {
    // dump throws when a string is not valid UTF-8; the error is returned before the disk is
    // touched.
    bytes = record.dump();
  } catch (const std::exception& e) {
    return err(std::string("could not encode state: ") + e.what());
  }

  if (path.empty() || path == path.root_path()) return err("state path has no parent");
  const std::filesystem::path parent = path.parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) return err("could not create state directory: " + ec.message());
  }

  std::filesystem::path tmp = path;
  // The sibling lies in the target's folder, and so normally on its file system, which lets the
  // rename replace the target in one step.
  tmp.replace_extension("tmp");
  if (auto ec = ops.write(tmp, bytes)) return err("could not write state: " + ec.message());
  (void)ops.fsync(tmp);  // a failed flush still leaves a complete file for the rename
  if (auto ec = ops.rename(tmp, path)) return err("could not commit state: " + ec.message());
  // The rename itself reaches the disk only with its folder.
  (void)ops.fsync(parent.empty() ? std::filesystem::path(".") : parent);
  return ok_status();
}

void remove_if_exists(FileOps& ops, const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) (void)ops.remove(path);
}

std::optional<std::string> safe_relative_path(std::string_view text) {
  if (text.empty() || text.front() == '/') return std::nullopt;
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  std::string out;
  std::size_t start = 0;
  // For "a/b" the parts start at 0 and 2, then start becomes 4, past the size of 3, and the loop
  // ends. A trailing slash yields one empty last part, which is skipped.
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    // Refused wherever it stands, even in "a/../b", which would stay inside; "..a" is an ordinary
    // name and passes.
    if (part == "..") return std::nullopt;
    if (!out.empty()) out.push_back('/');
    out.append(part);
  }
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace tillro::assets
