// Window tests need a display, a session bus and a home folder of their own.
// Each test process re-runs itself under tools/with-display.sh, so that
// ctest can run the tests one by one and side by side.
//
// Each also gets a network of its own, loopback only, where it can: the
// stand-in must listen on the fixed port the build's web client names, and
// in a network of its own every test has that port to itself instead of
// queueing for it behind the others.
#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum class Network { own, shared, broken };

// Moves this process into a new network namespace and brings its loopback
// up. `shared` (nothing changed) where that is not allowed (it needs root;
// a user namespace cannot be made here, as libraries have started threads
// before main): the tests then share the machine's network and take the
// fixed port in turn. `broken` when the namespace exists but cannot be set up.
Network own_network() {
  if (unshare(CLONE_NEWNET) != 0) return Network::shared;
  int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return Network::broken;
  ifreq ifr{};
  std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
  ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP);
  up = up && ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
  close(s);
  return up ? Network::own : Network::broken;
}

}  // namespace

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
  if (!listing && !std::getenv("TILLRO_WINDOW_TEST_ENV")) {
    switch (own_network()) {
      case Network::own:
        break;
      case Network::shared:
        std::fprintf(stderr, "window tests: no network of their own here; tests take the stand-in's port in turn\n");
        break;
      case Network::broken:
        std::perror("window tests: cannot set up the test's own network");
        return 1;
    }
    const char* source = std::getenv("TILLRO_SOURCE_DIR");
    std::string wrapper = std::string(source ? source : TILLRO_SOURCE_DIR) + "/tools/with-display.sh";
    std::vector<char*> args{wrapper.data()};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    setenv("TILLRO_WINDOW_TEST_ENV", "1", 1);
    execv(wrapper.c_str(), args.data());
    return 127;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
