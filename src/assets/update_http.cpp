// The update check on the shell's own HTTP client.
#include "assets/update_check.h"
#include "framework/http.h"

namespace tillro::assets {

CheckDeps default_check_deps(UpdateSource source) {
  CheckDeps deps;
  http::Trust trust{source.ca_file};
  deps.get = [trust](const std::string& url, std::uint64_t limit) { return http::http_get(url, limit, trust); };
  deps.source = std::move(source);
  return deps;
}

}  // namespace tillro::assets
