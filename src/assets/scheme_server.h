#pragma once
// The answer to every request on the app's URL scheme: from the active
// downloaded bundle when it is usable, otherwise from the baseline built into
// the program, never a mix of the two. Routes of the web client (paths
// without an extension) get the source's index.html.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "framework/embedded.h"
#include "framework/scheme.h"
#include "framework/url.h"

namespace tillro::assets {

class AssetStore;

// `store` is null when no asset store is in managed state.
SchemeResponse protocol(const AssetStore* store, const EmbeddedFiles& baseline, const SchemeRequest& request);

// The path of the regular file that `path` names inside the bundle folder,
// or nothing. A symbolic link (the entry itself or a folder on the way to
// it) is never followed.
std::optional<std::filesystem::path> protocol_asset_path(const std::filesystem::path& bundle_dir,
                                                         std::string_view path);

// 200 with content type, length, cache policy, nosniff and, for HTML only,
// the page policy; the body is sent as it is.
SchemeResponse response_for(std::string body, std::string_view path);

// 404, "text/plain; charset=utf-8", body "Not found".
SchemeResponse not_found();

using tillro::content_type_for;
using tillro::path_extension;

}  // namespace tillro::assets
