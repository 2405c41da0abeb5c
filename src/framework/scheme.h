#pragma once
// One request on the app's URL scheme and its complete answer.
#include <string>
#include <utility>
#include <vector>

namespace tillro {

struct SchemeRequest {
  std::string method;
  std::string uri;
  std::string path;  // the URI path as sent, still percent-encoded
};

struct SchemeResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order sent
  std::string body;

  const std::string* header(const std::string& name) const {
    for (const auto& [k, v] : headers)
      if (k == name) return &v;
    return nullptr;
  }
};

}  // namespace tillro
