// Restart replaces the process with a new one of the program, taken from
// $APPIMAGE when set, with the same arguments.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "framework/app.h"

namespace tillro {
namespace restart_test {

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The forked child is the process that gets replaced, so the test itself survives to check exit
// status and marker. CLEANED is set nowhere but in the clean-up callback, so "yes" in the marker
// shows that the callback ran before the exec and that its environment was passed on.
TEST(Restart, ReExecutesTheAppImageWithTheSameArgumentsAfterCleanUp) {
  char dir_tmpl[] = "/tmp/tillro-restart.XXXXXX";
  ASSERT_NE(mkdtemp(dir_tmpl), nullptr);
  std::string dir = dir_tmpl;
  std::string stand_in = dir + "/Tillro.AppImage";
  std::string marker = dir + "/marker";
  // The temporary stream is destroyed at the end of this statement, so the script is written out
  // and closed before the child runs it.
  std::ofstream(stand_in) << "#!/bin/sh\necho \"$0|$*|$CLEANED\" > '" << marker << "'\n";
  ASSERT_EQ(chmod(stand_in.c_str(), 0755), 0);

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("APPIMAGE", stand_in.c_str(), 1);
    App app(Context{}, {stand_in, "--one", "two words"});
    app.on_cleanup([] { setenv("CLEANED", "yes", 1); });
    app.restart();
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(marker), stand_in + "|--one two words|yes\n");
}

// With an APPIMAGE path that cannot be executed, the child must still end by a normal exit with
// status 0, not by a signal or an error code.
TEST(Restart, EndsWithStatusZeroWhenTheNewProcessCannotStart) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("APPIMAGE", "/nonexistent/Tillro.AppImage", 1);
    App app(Context{}, {"tillro"});
    app.restart();
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace restart_test
}  // namespace tillro
