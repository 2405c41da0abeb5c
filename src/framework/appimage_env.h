#pragma once
// The shell started from its AppImage: AppRun (tools/appimage/AppRun) points
// the loader, GLib, GTK, fontconfig and GStreamer at the image and keeps the
// host's values of what it changed, so that programs opened for the user get
// the host's environment back.
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tillro::appimage {

struct HostVariable {
  std::string name;
  std::optional<std::string> value;  // nullopt: the host had it unset
};

// The variables AppRun changed (TILLRO_HOST_VARS, names separated by
// spaces) with the host's values (TILLRO_HOST_<NAME>, absent when unset),
// read through `get` (std::getenv in the shell). Empty outside the image.
std::vector<HostVariable> host_variables(const std::function<const char*(const char*)>& get);

// A launch context that gives a program started for the user (the browser)
// the host's environment rather than the image's.
GAppLaunchContext* new_host_launch_context();

// When this program runs from the folder APPDIR names (the mounted or
// extracted image): turns on WebKit's web-process sandbox (this WebKit API
// leaves it off unless asked) and lets the sandbox read that folder, where the
// helper programs, libraries, fonts and data live. A stray APPDIR that does not
// hold this program changes nothing.
void sandbox_pages_in_image(WebKitWebContext* context);

}  // namespace tillro::appimage
