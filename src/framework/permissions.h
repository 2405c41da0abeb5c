#pragma once
// What a page of the app may use of the device. Pages of the app's own
// origin may take pictures with the camera (and list the video inputs to
// switch between them); the microphone, screen capture and every other
// permission are refused, and so is anything asked by another origin.
#include <webkit2/webkit2.h>

#include <string_view>

namespace tillro {

class App;

enum class PermissionKind {
  Camera,
  // Listing the capture devices with their names and ids.
  DeviceInfo,
  Microphone,
  // Camera and microphone in one request: refused as a whole.
  CameraAndMicrophone,
  Display,
  Other,
};

// Whether a page of `page_origin` gets `kind`.
bool permission_granted(PermissionKind kind, std::string_view page_origin, std::string_view app_origin);

// What a WebKit permission request asks for.
PermissionKind permission_kind(WebKitPermissionRequest* request);

// Answers every permission request of `view` by the rules above.
void guard_permissions(App& app, WebKitWebView* view);

}  // namespace tillro
