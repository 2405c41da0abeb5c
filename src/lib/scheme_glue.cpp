#include "lib/scheme_glue.h"

#include "build_config.h"
#include "framework/url.h"

namespace tillro {
namespace {

SchemeResponse not_found() { return SchemeResponse{404, {{"Content-Type", "text/plain; charset=utf-8"}}, "Not found"}; }

SchemeResponse response_for(std::string body, const std::string& path) {
  std::string type(mime_for_path(path));
  SchemeResponse r;
  r.headers = {{"Content-Type", type},
               {"Content-Length", std::to_string(body.size())},
               {"Cache-Control", path.starts_with("assets/") ? "public, max-age=31536000, immutable" : "no-cache, must-revalidate"},
               {"X-Content-Type-Options", "nosniff"}};
  if (type == "text/html") r.headers.emplace_back("Content-Security-Policy", build::kSchemePolicy);
  r.body = std::move(body);
  return r;
}

}  // namespace

SchemeResponse serve_scheme(App& app, const std::string&, const SchemeRequest& request) {
  std::string path = percent_decode_lossy(request.path);
  path.erase(0, path.find_first_not_of('/') == std::string::npos ? path.size() : path.find_first_not_of('/'));
  if (path.empty()) path = "index.html";
  if (path.find("..") != std::string::npos || !app.files()) return not_found();
  auto asset = app.files()->lookup(path);
  if (asset.ok()) return response_for(std::move(asset->bytes), path);
  return not_found();
}

Status setup_asset_store(App&) { return ok_status(); }

}  // namespace tillro
