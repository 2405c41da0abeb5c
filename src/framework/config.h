#pragma once
// The configuration the shell is built with: package information, the one
// window, the security policy, the update plug-in's settings and the access
// rules for page-side calls.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace tillro {

struct PackageInfo {
  std::string product_name;
  std::string version;
  std::string authors;
  std::string description;
  std::string executable_name;
  std::string identifier;
};

struct Rgba {
  std::uint8_t r, g, b, a;
};

struct WindowConfig {
  std::string label;
  bool create = false;  // made by the setup hook, never by the framework
  std::string url;
  std::string title;
  int width = 0, height = 0;
  int min_width = 0, min_height = 0;
  bool center = true;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool decorations = true, visible = true, focus = true, focusable = true;
  bool fullscreen = false, maximized = false, transparent = false;
  bool always_on_top = false, always_on_bottom = false, visible_on_all_workspaces = false;
  bool skip_taskbar = false, content_protected = false;
  bool drag_drop_enabled = true;
  Rgba background{255, 255, 255, 255};
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string pubkey;  // Base64 of a minisign public key file
};

// Page-side calls of framework modules and plug-ins ("plugin:<module>|<cmd>")
// that a window may make, for pages of the app's own origin only.
struct Capability {
  std::string identifier;
  std::vector<std::string> windows;
  std::string local_origin;                 // e.g. "tillro://localhost"
  std::set<std::string> allowed_commands;  // "event|listen", "app|version", …
};

struct AppConfig {
  PackageInfo package;
  std::vector<WindowConfig> windows;
  std::string security_policy;
  UpdaterConfig updater;
  Capability capability;
  std::string scheme = "tillro";
  std::string service_host;
  std::string extra_ca_file;  // local profile: the stand-in's CA, trusted for the service host only
  // Local profile: the stand-in's own certificate, which the web view trusts
  // for that one host (and nothing else).
  std::string trusted_certificate_file;
  std::string trusted_certificate_host;
};

// The configuration of this build (config/app_config.cpp).
AppConfig default_config();
Capability default_capability();

// The 32 × 32 RGBA window icon.
const unsigned char* window_icon_rgba();

}  // namespace tillro
