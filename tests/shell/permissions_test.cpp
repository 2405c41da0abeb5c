// What pages may use of the device: the camera and the device list for the
// app's own pages, nothing else for anyone.
#include <gtest/gtest.h>

#include "framework/permissions.h"

namespace tillro {
namespace permissions_test {

constexpr const char* kApp = "tillro://localhost";

TEST(Permissions, OnlyTheAppsOwnPagesGetTheCameraAndTheDeviceList) {
  struct Case {
    PermissionKind kind;
    const char* origin;
    bool granted;
  } cases[] = {
      {PermissionKind::Camera, kApp, true},
      {PermissionKind::DeviceInfo, kApp, true},
      {PermissionKind::Microphone, kApp, false},
      {PermissionKind::CameraAndMicrophone, kApp, false},
      {PermissionKind::Display, kApp, false},
      {PermissionKind::Other, kApp, false},
      {PermissionKind::Camera, "https://example.org", false},
      {PermissionKind::DeviceInfo, "https://example.org", false},
      {PermissionKind::Camera, "tillro://localhost.example.org", false},
      {PermissionKind::Camera, "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(permission_granted(c.kind, c.origin, kApp), c.granted) << static_cast<int>(c.kind) << " " << c.origin;
  // A build whose own origin is unknown grants nothing.
  EXPECT_FALSE(permission_granted(PermissionKind::Camera, "", ""));
}

}  // namespace permissions_test
}  // namespace tillro
