/*
 * Answers a web view's permission requests by comparing the page's origin with the configured one
 * and then looking at the kind asked for. guard_permissions connects the handler; on each request
 * the handler maps the WebKit object to a PermissionKind, asks permission_granted, and allows or
 * denies on the spot. Refusal is the fallback: a request type not recognised here becomes Other,
 * which is not granted.
 */
#include "framework/permissions.h"

#include <string>

#include "framework/app.h"
#include "framework/log.h"
#include "framework/url.h"

namespace tillro {
namespace {

constexpr const char* kTarget = "tillro::framework::permissions";

const char* kind_name(PermissionKind kind) {
  switch (kind) {
    case PermissionKind::Camera: return "camera";
    case PermissionKind::DeviceInfo: return "device list";
    case PermissionKind::Microphone: return "microphone";
    case PermissionKind::CameraAndMicrophone: return "camera and microphone";
    case PermissionKind::Display: return "screen capture";
    case PermissionKind::Other: return "other";
  }
  return "other";
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
  const auto& app = *static_cast<App*>(data);
  const char* uri = webkit_web_view_get_uri(view);
  const std::string origin = uri ? origin_of(uri) : std::string();
  const PermissionKind kind = permission_kind(request);
  if (permission_granted(kind, origin, app.config().capability.local_origin)) {
    webkit_permission_request_allow(request);
  } else {
    log::info(kTarget, std::string("refused ") + kind_name(kind) + " to " + (origin.empty() ? std::string("a page without an origin") : origin));
    webkit_permission_request_deny(request);
  }
  // TRUE marks the request as answered, so WebKit runs no further handler and no default for it.
  return TRUE;
}

}  // namespace

bool permission_granted(PermissionKind kind, std::string_view page_origin, std::string_view app_origin) {
  // Without the empty check, two empty origins would compare equal and pass.
  if (page_origin.empty() || page_origin != app_origin) return false;
  return kind == PermissionKind::Camera || kind == PermissionKind::DeviceInfo;
}

PermissionKind permission_kind(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) return PermissionKind::DeviceInfo;
  if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return PermissionKind::Other;
  auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
  // Tested before audio and video, so that a screen capture cannot come out as Camera, which may
  // be granted.
  if (webkit_user_media_permission_is_for_display_device(media)) return PermissionKind::Display;
  const bool audio = webkit_user_media_permission_is_for_audio_device(media);
  const bool video = webkit_user_media_permission_is_for_video_device(media);
  if (audio && video) return PermissionKind::CameraAndMicrophone;
  if (audio) return PermissionKind::Microphone;
  return video ? PermissionKind::Camera : PermissionKind::Other;
}

void guard_permissions(App& app, WebKitWebView* view) {
  // The App is passed by address and not kept alive here, so it must outlast the view.
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), &app);
}

}  // namespace tillro
