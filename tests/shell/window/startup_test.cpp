// Start-up in a real window: the first page, the setup hook's failures and
// the page bridge.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "lib/run.h"
#include "support/window_harness.h"

namespace tillro {
namespace startup_test {

using testing::production_context;
using testing::WindowHarness;

// Reads HOME on each call, so paths built after use_fresh_home() follow the new folder. HOME must
// be set, because a std::string cannot be made from a null pointer.
std::string home() { return std::getenv("HOME"); }

// A home folder of the test's own, so tests sharing a process never see each
// other's files.
void use_fresh_home() {
  // mkdtemp writes the final name over the X's, so this has to be a writable array. setenv copies
  // the text, so the array may go out of scope afterwards.
  char tmpl[] = "/tmp/tillro-test-home.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  setenv("HOME", tmpl, 1);
}

TEST(Startup, OpensTheMainWindowOnTheFirstRunPage) {
  WindowHarness h(production_context());
  ASSERT_TRUE(h.setup().ok());
  GtkWindow* w = h.app().window("main");
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(gtk_window_get_title(w), "Tillro");
  int width = 0, height = 0;
  // The default size is the one the window asked for, which a window manager cannot alter.
  gtk_window_get_default_size(w, &width, &height);
  EXPECT_EQ(width, 1440);
  EXPECT_EQ(height, 900);
  // Any address ends the wait, so a wrong first page fails the comparison below with its own
  // address instead of timing out.
  ASSERT_TRUE(h.wait_for_page([](const std::string& u) { return !u.empty(); })) << h.uri();
  EXPECT_EQ(h.uri(), "tillro://localhost/native/setup.html");
  auto title = h.run_js("return document.title");
  ASSERT_TRUE(title.ok()) << title.error();
  // run_js hands back JSON text, so a string result carries its quotes.
  EXPECT_EQ(title.value(), "\"Tillro — Connect to your business\"");
}

TEST(Startup, TheWindowCannotBeMadeSmallerThanItsMinimum) {
  WindowHarness h(production_context());
  ASSERT_TRUE(h.setup().ok());
  GtkWindow* w = h.app().window("main");
  ASSERT_TRUE(h.wait_for_page([](const std::string& u) { return !u.empty(); }));
  gtk_window_resize(w, 200, 200);
  // The condition never holds, so this waits out its whole limit and lets GTK handle the resize
  // before the size is read.
  h.wait_until([] { return false; }, 500);
  int width = 0, height = 0;
  gtk_window_get_size(w, &width, &height);
  EXPECT_GE(width, 1024);
  EXPECT_GE(height, 700);
}

TEST(Startup, ACodeEnteredOnTheFirstRunPageOpensTheHostPageFromTheBaseline) {
  WindowHarness h(production_context());
  ASSERT_TRUE(h.setup().ok());
  ASSERT_TRUE(h.wait_for_page([](const std::string& u) { return u.ends_with("/native/setup.html"); }));
  // Setting value from a script fires no input event, so one is dispatched by hand. requestSubmit,
  // unlike submit, runs the form's validation and its submit handlers.
  auto typed = h.run_js(R"(
    const input = document.querySelector('input');
    input.value = '4500';
    input.dispatchEvent(new Event('input', { bubbles: true }));
    input.form.requestSubmit();
    return true)");
  ASSERT_TRUE(typed.ok()) << typed.error();
  ASSERT_TRUE(h.wait_for_page([](const std::string& u) { return u == "tillro://localhost/index.html"; })) << h.uri();
  // The address can match before the client has drawn anything, so wait until #app has children. A
  // script that fails counts as not ready yet.
  ASSERT_TRUE(h.poll([&] {
    auto r = h.run_js("return !!document.querySelector('#app') && document.querySelector('#app').children.length > 0");
    return r.ok() && r.value() == "true";
  }));
  auto stored = h.run_js("return localStorage.getItem('tillro.businessCode')");
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(stored.value(), "\"4500\"");
}

TEST(Startup, AFileInPlaceOfTheDocumentsFolderDoesNotStopStartUp) {
  use_fresh_home();
  // Has to exist before setup, so that the folder's path is already taken.
  std::ofstream(home() + "/tillro") << "not a folder";
  WindowHarness h(production_context());
  ASSERT_TRUE(h.setup().ok());
  ASSERT_TRUE(h.wait_for_page([](const std::string& u) { return !u.empty(); }));
  struct stat st {};
  ASSERT_EQ(stat((home() + "/tillro").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST(Startup, TheDocumentsFolderIsCreated) {
  use_fresh_home();
  WindowHarness h(production_context());
  ASSERT_TRUE(h.setup().ok());
  struct stat st {};
  ASSERT_EQ(stat((home() + "/tillro").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// An update killed part way leaves its download beside the AppImage: the
// next start removes it, but not the download of an update still running
// (one this process holds, through a lock of its own).
TEST(Startup, RemovesWhatAKilledUpdateLeftBesideTheAppImage) {
  use_fresh_home();
  const std::string dir = home() + "/Applications";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  std::ofstream(dir + "/Tillro.AppImage") << "the running AppImage";
  const std::string abandoned = dir + "/.Tillro.AppImage.update-Ab12Cd";
  const std::string running = dir + "/.Tillro.AppImage.update-Xy34Zw";
  std::ofstream(abandoned) << "part of a release";
  std::ofstream(running) << "part of a release";
  int held = open(running.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // A flock belongs to the open file description, so a second open of this file conflicts with it
  // even within the same process.
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  setenv("APPIMAGE", (dir + "/Tillro.AppImage").c_str(), 1);
  // Cleans up even when an ASSERT returns early. Declared before the harness, it is destroyed
  // after it, so the lock and APPIMAGE outlast the window.
  struct Restore {
    int held;
    ~Restore() {
      unsetenv("APPIMAGE");
      close(held);
    }
  } restore{held};
  WindowHarness h(production_context());
  ASSERT_TRUE(h.setup().ok());
  EXPECT_NE(access(abandoned.c_str(), F_OK), 0);
  EXPECT_EQ(access(running.c_str(), F_OK), 0);
  EXPECT_EQ(access((dir + "/Tillro.AppImage").c_str(), F_OK), 0);
}

TEST(StartupDeathTest, AConfigurationWithoutWindowsStopsWithTheSetupText) {
  // The threadsafe style starts the test binary afresh for the child instead of only forking, so
  // threads left by earlier tests do not matter.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Code 101 has to come from inside run: if run returned, the child would exit with 0 or 3 and
  // the test would fail.
  EXPECT_EXIT(
      {
        Context ctx = production_context();
        ctx.config.windows.clear();
        Builder b = make_builder();
        auto r = b.run(std::move(ctx), {"tillro"});
        std::exit(r.ok() ? 0 : 3);
      },
      ::testing::ExitedWithCode(101), "Failed to setup app: missing main window configuration");
}

}  // namespace startup_test
}  // namespace tillro
