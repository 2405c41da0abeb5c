#pragma once
// Where the scheme and the asset store meet the application.
#include "framework/app.h"

namespace tillro {

// Answers one request on the `tillro` scheme from the active bundle or the
// baseline.
SchemeResponse serve_scheme(App& app, const std::string& webview_label, const SchemeRequest& request);

// Creates the asset store and puts it into managed state.
Status setup_asset_store(App& app);

}  // namespace tillro
