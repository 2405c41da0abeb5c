/*
 * Builds the application's default settings. default_config() fills one AppConfig with fixed
 * package and window values, takes policy, hosts, keys and certificate paths from the build
 * constants, adds the rules of default_capability(), and returns it by value.
 */
#include <string>
#include <string_view>

#include "build_config.h"
#include "app_version.h"
#include "framework/config.h"

namespace tillro {
namespace {

// "127.0.0.1:47443" → "127.0.0.1"
std::string host_of(std::string_view host_and_port) {
  // Cuts at the last colon; without one the whole text is the host.
  auto colon = host_and_port.rfind(':');
  return std::string(colon == std::string_view::npos ? host_and_port : host_and_port.substr(0, colon));
}

}  // namespace

AppConfig default_config() {
  AppConfig c;
  c.package = PackageInfo{
      .product_name = "Tillro",
      .version = build::kVersion,
      .authors = "Tillro",
      .description = "Tillro business suite",
      .executable_name = "tillro",
      .identifier = build::kIdentifier,
  };

  WindowConfig main;
  main.label = "main";
  main.create = false;
  main.url = "tillro://localhost/native/setup.html";
  main.title = "Tillro";
  main.width = 1440;
  main.height = 900;
  main.min_width = 1024;
  main.min_height = 700;
  main.center = true;
  main.background = Rgba{6, 26, 58, 255};
  c.windows.push_back(main);

  c.security_policy = build::kConfigPolicy;
  // Appended in place: GCC 12 wrongly reports the move out of a chain of
  // `std::string + const char*` temporaries as an out-of-bounds copy.
  std::string latest_release = "https://";
  // The service host goes in as it is, including a port if it has one.
  latest_release.append(build::kServiceHost).append("/app-releases/latest.json");
  c.updater.endpoints = {latest_release};
  c.updater.pubkey = build::kReleasePublicKey;
  c.capability = default_capability();
  c.service_host = build::kServiceHost;
  c.extra_ca_file = build::kExtraCaFile;
  c.trusted_certificate_file = build::kLocalServerCertificate;
  // The trusted host is set only when a certificate path was built in; otherwise it stays empty.
  // It is compared without a port, so host_of() removes it.
  c.trusted_certificate_host = build::kLocalServerCertificate[0] ? host_of(build::kServiceHost) : "";
  return c;
}

}  // namespace tillro
