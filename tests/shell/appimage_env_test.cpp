// The host's environment as AppRun kept it: what a program opened for the
// user (the browser) gets back instead of the image's libraries and modules.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "framework/appimage_env.h"

namespace tillro::appimage {
namespace appimage_env_test {

using Env = std::map<std::string, std::string>;

std::vector<HostVariable> read(const Env& env) {
  return host_variables([&](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
}

TEST(AppImageEnv, HostValuesComeBackAndUnsetOnesStayUnset) {
  struct Case {
    const char* what;
    Env env;
    std::vector<HostVariable> expected;
  } cases[] = {
      {"not started from the image", {{"LD_LIBRARY_PATH", "/img/lib"}}, {}},
      {"set, unset and empty host values",
       {{"TILLRO_HOST_VARS", " LD_LIBRARY_PATH GTK_PATH  XDG_DATA_DIRS"},
        {"TILLRO_HOST_LD_LIBRARY_PATH", "/opt/x"},
        {"TILLRO_HOST_XDG_DATA_DIRS", ""},
        {"GTK_PATH", "/img/gtk"}},
       {{"LD_LIBRARY_PATH", "/opt/x"}, {"GTK_PATH", std::nullopt}, {"XDG_DATA_DIRS", ""}}},
      {"an empty list", {{"TILLRO_HOST_VARS", "  "}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = read(c.env);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, c.expected[i].name);
      EXPECT_EQ(got[i].value, c.expected[i].value);
    }
  }
}

}  // namespace appimage_env_test
}  // namespace tillro::appimage
