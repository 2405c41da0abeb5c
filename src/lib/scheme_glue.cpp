/*
 * Connects the asset store with the application: setup puts the store into managed state, and
 * requests fetch it from there.
 */
#include "lib/scheme_glue.h"

#include "assets/asset_store.h"
#include "assets/scheme_server.h"

namespace tillro {

SchemeResponse serve_scheme(App& app, const std::string&, const SchemeRequest& request) {
  auto store = app.state().try_get<assets::AssetStore>();
  if (!app.files()) return assets::not_found();
  // The store may be absent, in which case a null pointer is passed on.
  return assets::protocol(store.get(), *app.files(), request);
}

Status setup_asset_store(App& app) {
  auto store = assets::AssetStore::init(std::filesystem::path(app.app_data_dir()));
  if (!store) return err(store.error());
  app.state().manage(store.value());
  return ok_status();
}

}  // namespace tillro
