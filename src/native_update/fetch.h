#pragma once
// The one thing the updater needs from the network: a streamed GET.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "framework/result.h"

namespace tillro::native_update {

struct FetchSink {
  // Once, when the response headers are in: the announced length, if any.
  std::function<void(std::optional<std::uint64_t> total)> on_start;
  // Every received chunk, in order; an error stops the transfer.
  std::function<Status(std::span<const std::uint8_t> chunk)> on_chunk;
};

// GETs `url` and streams its body to `sink`. Fails with a text on a transport
// error, a status other than 2xx, a body cut short, or more than `max_bytes`.
using Fetch = std::function<Status(const std::string& url, std::uint64_t max_bytes, const FetchSink& sink)>;

// The updater's rule for every address it fetches, redirects included: https,
// or plain http to a loopback host when `allow_loopback_http` is set.
Status address_allowed(const std::string& url, bool allow_loopback_http);

// A Fetch over the shell's HTTP client. `ca_file`: when not empty, the only
// trusted authority (the local profile's CA).
Fetch http_fetch(std::string ca_file, bool allow_loopback_http);

}  // namespace tillro::native_update
