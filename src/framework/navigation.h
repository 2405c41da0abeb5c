#pragma once
// Keeps the application's web views on the app. A request for a new window
// opens a web (http or https) address in the system browser and nothing
// else; a page never takes a view to another origin. The app's own loads
// (the start page, or a load the shell itself asks for) are not the page's
// navigations and pass.
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace tillro {

class App;

// The address to hand to the browser when `uri` is an http or https address
// with a host (normalised), else empty.
std::string web_address(std::string_view uri);

// Whether a view of the app whose active address is `active_uri` (may be
// null) may go to `target`: the app's origin and a frame's own documents
// (about:, the app's blob: addresses) always; another address only when it
// is the view's active address, which WebKit sets at once for a load the
// shell asks for and only after this decision for a page's own navigation.
bool navigation_allowed(std::string_view target, std::string_view app_origin, const char* active_uri);

// Applies the rules above to `view`.
void guard_navigation(App& app, WebKitWebView* view);

}  // namespace tillro
