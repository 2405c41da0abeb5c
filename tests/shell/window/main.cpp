// Window tests need a display, a session bus and a home folder of their own.
// Each test process re-runs itself under tools/with-display.sh, so that
// ctest can run the tests one by one and side by side.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
  if (!listing && !std::getenv("TILLRO_WINDOW_TEST_ENV")) {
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
