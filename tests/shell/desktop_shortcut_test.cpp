// The desktop entry in a temporary home folder: its twelve lines, its mode,
// the icon, the status, and a launcher's reading of the Exec line.
#include <gio/gdesktopappinfo.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "desktop_shortcut/desktop_shortcut.h"
#include "framework/app.h"
#include "lib/dispatcher.h"
#include "support/minisign_fixture.h"
#include "support/process.h"

namespace tillro::desktop_shortcut {
namespace desktop_shortcut_test {

using testing::read_whole;
using testing::write_whole;

// Runs install and status_command against a throwaway home folder and checks both the JSON they
// return and the files they leave. The fixture builds one tree per test, with a fake home and an
// executable script that plays the AppImage, and env() packs a path, that home and the icon into
// the Environment both functions take. launcher_argv decodes the Exec line with GLib, so quoting
// is judged by a reader and not by the writer's own rules. The last test goes through dispatch
// instead, where home and AppImage come from process environment variables.
const std::string kSourceDir = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();

class DesktopShortcut : public ::testing::Test {
 public:
  // The fake home starts without a .local folder, so an install has to create the whole chain
  // below it. A failed ASSERT here makes gtest skip the test body but still run TearDown.
  void SetUp() override {
    dir = testing::make_temp_dir("tillro-shortcut");
    home = dir + "/home";
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    appimage = dir + "/Tillro.AppImage";
    make_script(appimage);
  }
  void TearDown() override { testing::remove_tree(dir); }

  // An executable that writes the path it was started as next to the markers.
  void make_script(const std::string& path) {
    // $0 sits in double quotes so that blanks in the script's name don't split it, and printf '%s'
    // adds no newline, so the marker file equals the path byte for byte. dir is spliced into
    // single quotes and must not contain one itself.
    write_whole(path, "#!/bin/sh\nprintf '%s' \"$0\" > '" + dir + "/launched'\n");
    // ASSERT_EQ returns from the function it stands in, so this helper must return void, and a
    // failure ends only the helper, not the calling test.
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
  }

  // nullopt stands for no AppImage at all, which the tests tell apart from an empty path. The home
  // member can also carry an error in place of a folder, as no_home does further down.
  Environment env(std::optional<std::string> path) const {
    return Environment{std::move(path), home, icon_png()};
  }

  // The expected locations are spelled out by hand, so a change of folder in the installer shows
  // up as a failure here.
  std::string entry_path() const { return home + "/.local/share/applications/tillro.desktop"; }
  std::string icon_path() const { return home + "/.local/share/icons/hicolor/128x128/apps/tillro.png"; }

  std::string dir, home, appimage;
};

TEST_F(DesktopShortcut, InstallWritesTheTwelveLinesTheIconAndReportsInstalled) {
  auto result = install(env(appimage));
  ASSERT_TRUE(result.ok()) << result.error();
  // Dumped text is compared, so the order of the keys counts as well as their values.
  EXPECT_EQ(result->dump(), Json({{"supported", true},
                                  {"installed", true},
                                  {"appimagePath", appimage},
                                  {"shortcutPath", entry_path()},
                                  {"message", "Tillro is available in your application menu."}})
                                .dump());
  // Comparing the whole file also catches an extra line, a changed order or a missing final
  // newline. The path is quoted in Exec but stands bare in Icon and in the marker line.
  EXPECT_EQ(read_whole(entry_path()), "[Desktop Entry]\n"
                                      "Type=Application\n"
                                      "Version=1.4\n"
                                      "Name=Tillro\n"
                                      "GenericName=Business Suite\n"
                                      "Comment=Open the Tillro business workspace.\n"
                                      "Exec=\"" + appimage + "\"\n"
                                      "Icon=" + icon_path() + "\n"
                                      "Terminal=false\n"
                                      "StartupNotify=true\n"
                                      "Categories=Office;Finance;\n"
                                      "X-Tillro-AppImage=" + appimage + "\n");
  struct stat st {};
  ASSERT_EQ(::stat(entry_path().c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds but keeps setuid, setgid and sticky,
  // so a stray special bit would fail too.
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_FALSE(std::filesystem::exists(entry_path() + ".tmp"));

  // The icon is the repository's 128-pixel PNG, byte for byte.
  std::string icon = read_whole(icon_path());
  // kSourceDir climbs three levels from __FILE__: past the file name, shell and tests to the
  // repository root. If this test moves to another depth, that count must change with it.
  EXPECT_EQ(icon, read_whole(kSourceDir + "/icons/128x128.png"));
  // Width and height fill bytes 16 to 23, after the 8-byte signature and the first chunk's 4-byte
  // length and 4-byte type. A shorter file would make substr throw or compare a stump.
  ASSERT_GT(icon.size(), 24u);
  EXPECT_EQ(icon.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // The explicit length 8 is needed because the literal begins with a NUL, which would otherwise
  // end the string at once.
  EXPECT_EQ(icon.substr(16, 8), std::string("\0\0\0\x80\0\0\0\x80", 8));  // 128 × 128

  // Status works from what is on disk, so this ties install's answer to the files it really wrote.
  EXPECT_EQ(status_command(env(appimage)), *result);
}

// What a launcher does with the entry: the key file's string rules, then the
// "%%" field code, then the shell-style quoting of the Exec line.
std::vector<std::string> launcher_argv(const std::string& entry) {
  // The layers must be undone in the reverse order of writing. For a file named a%b$c the entry
  // holds a%%b\\$c in quotes; the key file turns that into a%%b\$c, the field code loop into
  // a%b\$c, and the shell parse into a%b$c.
  GKeyFile* kf = g_key_file_new();
  // GLib wants a null error pointer at the start of each call. One variable can serve all three
  // calls because each failure returns straight away.
  GError* e = nullptr;
  std::vector<std::string> out;
  if (!g_key_file_load_from_file(kf, entry.c_str(), G_KEY_FILE_NONE, &e)) {
    ADD_FAILURE() << e->message;
    g_error_free(e);
    g_key_file_free(kf);
    return out;
  }
  // The string comes back unescaped and as a copy of its own, so the key file can be freed before
  // it is read.
  gchar* exec = g_key_file_get_string(kf, "Desktop Entry", "Exec", &e);
  g_key_file_free(kf);
  if (!exec) {
    ADD_FAILURE() << e->message;
    g_error_free(e);
    return out;
  }
  std::string expanded;
  for (const char* p = exec; *p; ++p) {
    if (*p == '%') {
      ++p;
      EXPECT_EQ(*p, '%') << "unexpected field code in " << exec;
      // A lone % at the end leaves p on the terminator; without this break the loop's ++p would
      // step past it.
      if (!*p) break;
    }
    expanded += *p;
  }
  g_free(exec);
  gchar** argv = nullptr;
  // This call undoes quoting and splits words but expands no variables or backticks, so $HOME in a
  // file name must come through literally.
  if (!g_shell_parse_argv(expanded.c_str(), nullptr, &argv, &e)) {
    ADD_FAILURE() << e->message;
    g_error_free(e);
    return out;
  }
  for (gchar** a = argv; *a; ++a) out.emplace_back(*a);
  g_strfreev(argv);
  return out;
}

TEST_F(DesktopShortcut, ALauncherReadsTheExactPathBack) {
  // Each name strains some layer: blanks split words, % starts field codes, and the double quote,
  // backtick, dollar and backslash need escaping inside the quoted Exec value. The name that ends
  // in a backslash would swallow the closing quote if it were left unescaped.
  const char* names[] = {
      "Tillro App.AppImage",      "50%off %f %%.AppImage", "$HOME and ${PATH}.AppImage", "say \"hi\".AppImage",
      "it's.AppImage",            "back\\slash\\\\two.AppImage", "tick`ls`.AppImage",    "semi;amp&pipe|<>*?#~.AppImage",
      "Ŧillrö – ünïcode.AppImage", "trailing\\",
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::string path = dir + "/" + name;
    make_script(path);
    // All names share one home, so from the second round on this install also has to replace the
    // previous entry.
    auto result = install(env(path));
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ((*result)["installed"], true);
    // Exactly one argument is expected, so a path that was split at a blank fails even if its
    // pieces are right.
    EXPECT_EQ(launcher_argv(entry_path()), std::vector<std::string>{path});

    // The marker holds the path unchanged.
    std::string text = read_whole(entry_path());
    // The newlines on both sides pin the match to a whole line, so a longer path or a prefix can't
    // pass.
    EXPECT_NE(text.find("\nX-Tillro-AppImage=" + path + "\n"), std::string::npos);

    // The desktop's own checker finds nothing to complain about.
    auto checked = testing::run_program_in("", {"desktop-file-validate", entry_path()});
    EXPECT_TRUE(checked.ok) << checked.err;
    // The checker can print warnings or hints and still exit successfully, so its output must be
    // empty as well.
    EXPECT_EQ(checked.out + checked.err, "");

    // GLib's own launcher starts it. It looks the program up before it expands
    // field codes, so a name with "%" is only read back above.
    if (std::string(name).find('%') != std::string::npos) continue;
    // Clears what an earlier round wrote, so the text read below comes from this launch.
    std::filesystem::remove(dir + "/launched");
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry_path().c_str());
    ASSERT_NE(info, nullptr);
    GError* e = nullptr;
    EXPECT_TRUE(g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &e)) << (e ? e->message : "");
    if (e) g_error_free(e);
    g_object_unref(info);
    // Launching returns before the script has run, so this polls for up to 500 × 10 ms, five
    // seconds. It compares the content because the shell creates the redirected file empty before
    // printf fills it.
    for (int i = 0; i < 500 && read_whole(dir + "/launched") != path; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(read_whole(dir + "/launched"), path);
  }
}

TEST_F(DesktopShortcut, ThePercentAndDollarEscapes) {
  std::string path = dir + "/a%b$c";
  make_script(path);
  ASSERT_TRUE(install(env(path)).ok());
  // This pins the exact bytes, where the round trip above would also accept another valid
  // escaping. The four backslashes in the literal below are two in the file.
  std::string text = read_whole(entry_path());
  // In the file a backslash is itself escaped, so the Exec rule's \$ is written \\$.
  EXPECT_NE(text.find("\nExec=\"" + dir + "/a%%b\\\\$c\"\n"), std::string::npos) << text;
  // The marker carries neither the doubled % nor the backslashes, so status can compare it with
  // the plain path.
  EXPECT_NE(text.find("\nX-Tillro-AppImage=" + path + "\n"), std::string::npos);
}

TEST_F(DesktopShortcut, StatusFindsTheMarkerForThisAppImageOnly) {
  const std::string not_installed = "Add Tillro to your application menu.";
  // arrange reaches the fixture through a DesktopShortcut reference, which works from the derived
  // test class only because the fixture's members are public.
  struct Case {
    const char* name;
    std::function<void(DesktopShortcut&)> arrange;
    bool installed;
  } cases[] = {
      {"nothing written", [](DesktopShortcut&) {}, false},
      {"installed", [](DesktopShortcut& t) { ASSERT_TRUE(install(t.env(t.appimage)).ok()); }, true},
      {"marker with blanks and a carriage return",
       [](DesktopShortcut& t) {
         ASSERT_TRUE(install(t.env(t.appimage)).ok());
         // The blanks, the tab and the \r around the marker have to be trimmed. With no Exec or
         // Icon line left, the case also shows that the marker and the icon file are enough for
         // "installed".
         write_whole(t.entry_path(), "[Desktop Entry]\r\n \t X-Tillro-AppImage=" + t.appimage + " \r\nName=Tillro");
       },
       true},
      {"entry for another AppImage",
       [](DesktopShortcut& t) {
         std::string other = t.dir + "/Other.AppImage";
         t.make_script(other);
         // Both AppImages share one entry path and one icon, so the path in the marker is all that
         // differs here.
         ASSERT_TRUE(install(t.env(other)).ok());
       },
       false},
      {"icon deleted",
       [](DesktopShortcut& t) {
         ASSERT_TRUE(install(t.env(t.appimage)).ok());
         std::filesystem::remove(t.icon_path());
       },
       false},
      {"entry not UTF-8",
       [](DesktopShortcut& t) {
         ASSERT_TRUE(install(t.env(t.appimage)).ok());
         // The marker line itself is intact; the stray byte on the next line is enough to discount
         // the whole entry. Installing first puts the icon in place, so that its absence can't be
         // the cause.
         write_whole(t.entry_path(), "X-Tillro-AppImage=" + t.appimage + "\n\xff\n");
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no entry and no icon, so the order of the table doesn't matter.
    testing::remove_tree(home + "/.local");
    c.arrange(*this);
    Json s = status_command(env(appimage));
    EXPECT_EQ(s.dump(), Json({{"supported", true},
                              {"installed", c.installed},
                              {"appimagePath", appimage},
                              {"shortcutPath", entry_path()},
                              {"message", c.installed ? "Tillro is available in your application menu." : not_installed}})
                            .dump());
  }

  // Installing again after the icon went puts both back.
  std::filesystem::remove(icon_path());
  // The last case left an entry with an invalid byte, so this install must overwrite unreadable
  // text as well as restore the icon.
  auto again = install(env(appimage));
  ASSERT_TRUE(again.ok());
  EXPECT_EQ((*again)["installed"], true);
  EXPECT_TRUE(std::filesystem::is_regular_file(icon_path()));

  // No AppImage, or an empty value: not supported.
  const std::string unsupported =
      R"({"supported":false,"installed":false,"appimagePath":null,"shortcutPath":null,)"
      R"("message":"Run the AppImage to add it to your application menu."})";
  EXPECT_EQ(status_command(env(std::nullopt)).dump(), unsupported);
  EXPECT_EQ(status_command(env("")).dump(), unsupported);

  // A home folder that cannot be resolved is folded into the record.
  Environment no_home{appimage, err("no home folder is known"), icon_png()};
  // Status returns plain Json and has no error channel, so the failure goes into message and both
  // paths turn null, although an AppImage path was given. install reports the same text as its
  // error.
  EXPECT_EQ(status_command(no_home).dump(),
            R"({"supported":false,"installed":false,"appimagePath":null,"shortcutPath":null,)"
            R"("message":"could not resolve home directory: no home folder is known"})");
  auto failed = install(no_home);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "could not resolve home directory: no home folder is known");

  // A path that is not UTF-8 is shown with the replacement character.
  Json lossy = status_command(env(dir + "/T\xffillro.AppImage"));
  // The single byte 0xff becomes the three bytes EF BF BD, and the rest of the path stays as it
  // was.
  EXPECT_EQ(lossy["appimagePath"], dir + "/T\xef\xbf\xbdillro.AppImage");
}

TEST_F(DesktopShortcut, RefusedInstallsWriteNothing) {
  std::string with_lf = dir + "/a\nb.AppImage";
  std::string with_tab = dir + "/a\tb.AppImage";
  std::string not_utf8 = dir + "/a\xff.AppImage";
  // These files exist, so their refusals can't come from a missing file. The \r path is never
  // created, yet it expects the control character text, which fixes that check ahead of the
  // lookup.
  for (const auto& p : {with_lf, with_tab, not_utf8}) make_script(p);
  struct Case {
    std::optional<std::string> path;
    const char* error;
  } cases[] = {
      {std::nullopt, "Desktop shortcuts can only be installed while running the AppImage."},
      {"", "Desktop shortcuts can only be installed while running the AppImage."},
      {with_lf, "The AppImage path contains unsupported control characters."},
      {dir + "/a\rb.AppImage", "The AppImage path contains unsupported control characters."},
      {with_tab, "The AppImage path contains unsupported control characters."},
      {not_utf8, "The AppImage path is not valid UTF-8."},
      {dir + "/missing.AppImage", "The running AppImage file could not be found."},
      {dir, "The running AppImage file could not be found."},
  };
  for (const auto& c : cases) {
    auto result = install(env(c.path));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.error);
    // Nothing in the loop succeeds, so .local must stay absent throughout: an install has to
    // finish its checks before it creates a folder.
    EXPECT_FALSE(std::filesystem::exists(home + "/.local"));
  }
  // A symbolic link to the AppImage counts as the file.
  std::string link = dir + "/Link.AppImage";
  ASSERT_EQ(::symlink(appimage.c_str(), link.c_str()), 0);
  EXPECT_TRUE(install(env(link)).ok());
}

TEST_F(DesktopShortcut, AFailedWriteLeavesTheOlderEntryInPlace) {
  ASSERT_TRUE(install(env(appimage)).ok());
  std::string older = read_whole(entry_path());
  // The temporary entry's name is taken by a folder, so the new text cannot be written.
  ASSERT_EQ(::mkdir((entry_path() + ".tmp").c_str(), 0700), 0);
  std::string moved = dir + "/Moved.AppImage";
  make_script(moved);
  auto result = install(env(moved));
  ASSERT_FALSE(result.ok());
  // The text is a fixed prefix plus the system's message for the failed step. The entry itself is
  // still whole because new text goes to the .tmp name first.
  EXPECT_EQ(result.error(), "could not write desktop entry: Is a directory");
  EXPECT_EQ(read_whole(entry_path()), older);

  // A file where the applications folder belongs.
  testing::remove_tree(home + "/.local");
  // create_directories returns true only if it made something, which holds because .local was just
  // removed. Only the last folder, applications, is then blocked by a file.
  ASSERT_TRUE(std::filesystem::create_directories(home + "/.local/share"));
  write_whole(home + "/.local/share/applications", "");
  result = install(env(appimage));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "could not create applications directory: Not a directory");
}

TEST_F(DesktopShortcut, CommandsUseTheApplicationsHomeFolder) {
  // Both variables are set before App is built, so the test holds whether they are read then or at
  // dispatch.
  setenv("HOME", home.c_str(), 1);
  setenv("APPIMAGE", appimage.c_str(), 1);
  App app(Context{}, {});
  std::string answer;
  // answer is returned without any waiting, so both commands have to reply before dispatch
  // returns. The responder writes to it by reference.
  auto call = [&](const std::string& cmd) {
    Invocation inv{cmd, Json::object(), "main", nullptr, Responder([&](bool ok, std::string text) {
                     answer = (ok ? "ok:" : "err:") + text;
                   })};
    EXPECT_TRUE(dispatch(app, inv));
    return answer;
  };
  EXPECT_EQ(call("desktop_shortcut_status"), "ok:" + Json({{"supported", true},
                                                           {"installed", false},
                                                           {"appimagePath", appimage},
                                                           {"shortcutPath", entry_path()},
                                                           {"message", "Add Tillro to your application menu."}})
                                                         .dump());
  // The status call before this one left the home untouched, so the change from false to true is
  // this command's doing.
  EXPECT_EQ(call("desktop_shortcut_install"), "ok:" + Json({{"supported", true},
                                                            {"installed", true},
                                                            {"appimagePath", appimage},
                                                            {"shortcutPath", entry_path()},
                                                            {"message", "Tillro is available in your application menu."}})
                                                          .dump());
  unsetenv("APPIMAGE");
}

}  // namespace desktop_shortcut_test
}  // namespace tillro::desktop_shortcut
