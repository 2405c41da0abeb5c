#include <string>

#include "build_config.h"
#include "framework/config.h"

namespace tillro {

AppConfig default_config() {
  AppConfig c;
  c.package = PackageInfo{
      .product_name = "Tillro",
      .version = "1.0.4",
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
  c.updater.endpoints = {std::string("https://") + build::kServiceHost + "/app-releases/latest.json"};
  c.updater.pubkey = build::kReleasePublicKey;
  c.capability = default_capability();
  c.service_host = build::kServiceHost;
  c.extra_ca_file = build::kExtraCaFile;
  return c;
}

}  // namespace tillro
