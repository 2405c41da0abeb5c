/*
 * Adds the running AppImage to the user's application menu and reports whether that has been done.
 * The command handlers first gather the AppImage path, home folder and icon into an Environment,
 * so the work behind them needs no App. Installing checks the path, writes the icon, then puts the
 * entry in place through a temporary file and a rename. The marker line ties the two halves
 * together: entry_text ends the entry with it, and status looks for the same line to decide
 * whether the entry belongs to this AppImage.
 */
#include "desktop_shortcut/desktop_shortcut.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "framework/app.h"
#include "framework/log.h"
#include "framework/owned.h"

namespace tillro::desktop_shortcut {
namespace {

constexpr const char* kLogTarget = "tillro_lib::desktop_shortcut";
constexpr const char* kMarker = "X-Tillro-AppImage=";

struct Paths {
  std::string applications;
  std::string entry;
  std::string temporary;
  std::string icon_dir;
  std::string icon;
};

std::string join(std::initializer_list<const char*> parts) {
  // g_build_filenamev reads its array up to a null pointer, so one is appended.
  std::vector<const char*> v(parts);
  v.push_back(nullptr);
  return take_string(g_build_filenamev(const_cast<gchar**>(v.data())));
}

Result<Paths> resolve(const Environment& env) {
  if (!env.home) return err("could not resolve home directory: " + env.home.error());
  Paths p;
  const char* home = env.home->c_str();
  p.applications = join({home, ".local", "share", "applications"});
  p.entry = join({p.applications.c_str(), "tillro.desktop"});
  // Kept in the entry's own folder because rename cannot cross file systems.
  p.temporary = join({p.applications.c_str(), "tillro.desktop.tmp"});
  p.icon_dir = join({home, ".local", "share", "icons", "hicolor", "128x128", "apps"});
  p.icon = join({p.icon_dir.c_str(), "tillro.png"});
  return p;
}

// Paths as text: bytes that are not UTF-8 become U+FFFD.
std::string text_of(const std::string& path) {
  return take_string(g_utf8_make_valid(path.data(), static_cast<gssize>(path.size())));
}

// The text must be valid UTF-8, since the GLib calls step over whole characters without checking;
// has_marker validates the file before it calls this.
std::string_view trim_unicode(std::string_view line) {
  const char* begin = line.data();
  const char* end = line.data() + line.size();
  while (begin < end && g_unichar_isspace(g_utf8_get_char(begin))) begin = g_utf8_next_char(begin);
  while (end > begin) {
    const char* prev = g_utf8_find_prev_char(begin, end);
    if (!prev || !g_unichar_isspace(g_utf8_get_char(prev))) break;
    end = prev;
  }
  return {begin, static_cast<std::size_t>(end - begin)};
}

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A missing, unreadable or non-UTF-8 entry counts as not installed. Whole lines are compared, so
// an entry for /apps/T2 does not match the marker for /apps/T.
bool has_marker(const std::string& entry_path, const std::string& marker) {
  CharPtr contents;
  gsize length = 0;
  if (!g_file_get_contents(entry_path.c_str(), out_ptr(contents), &length, nullptr)) return false;
  if (!g_utf8_validate(contents.get(), static_cast<gssize>(length), nullptr)) return false;
  std::string_view text(contents.get(), length);
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (trim_unicode(line) == marker) return true;
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return false;
}

// A write may take fewer bytes than offered, so the loop goes on with the rest, and an
// interrupting signal only repeats the call. An existing file is emptied first, and a failure
// leaves whatever was written so far at the path.
Status write_file(const std::string& path, std::span<const std::uint8_t> bytes, bool sync) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd) return err(g_strerror(errno));
  while (!bytes.empty()) {
    ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return err(g_strerror(errno));
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  if (sync && ::fsync(fd.get()) != 0) return err(g_strerror(errno));
  // Some file systems report a failed write only on close, so its result counts as well.
  if (int e = fd.close(); e != 0) return err(g_strerror(e));
  return ok_status();
}

bool has_control_characters(const std::string& path) {
  // Bytes from 0x80 up pass, so UTF-8 names with accented letters are accepted.
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

Json record(bool supported, bool installed, const std::optional<std::string>& appimage,
            const std::optional<std::string>& shortcut, const std::string& message) {
  Json j = Json::object();
  j["supported"] = supported;
  j["installed"] = installed;
  j["appimagePath"] = appimage ? Json(*appimage) : Json(nullptr);
  j["shortcutPath"] = shortcut ? Json(*shortcut) : Json(nullptr);
  j["message"] = message;
  return j;
}

}  // namespace

// For /a$b the first pass gives "/a\$b" and the second "/a\\$b", quotes included. One backslash in
// the path therefore ends up as four. A percent sign is doubled because a single one starts a
// field code in Exec.
std::string exec_value(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '$' || c == '\\' || c == '`') {
      quoted += '\\';
      quoted += c;
    } else if (c == '%') {
      quoted += "%%";
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  // The key file reads the value as a string first, where a backslash is
  // itself an escape; so every backslash of the quoted form is doubled.
  std::string value;
  for (char c : quoted) {
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

std::string entry_text(const std::string& appimage, const std::string& icon_path) {
  std::string path = text_of(appimage);
  // The entry uses nothing newer than version 1.4 of the desktop entry
  // format, and says so: the checkers that distributions still ship
  // (desktop-file-validate before 0.27) refuse a file that claims 1.5.
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.4\n"
         "Name=Tillro\n"
         "GenericName=Business Suite\n"
         "Comment=Open the Tillro business workspace.\n"
         "Exec=" +
         exec_value(path) + "\nIcon=" + text_of(icon_path) +
         "\n"
         "Terminal=false\n"
         "StartupNotify=true\n"
         "Categories=Office;Finance;\n" +
         kMarker + path + "\n";
}

Result<Json> status(const Environment& env) {
  // Not running from an AppImage is an ordinary answer here, with supported false, whereas install
  // treats it as an error.
  if (!env.appimage || env.appimage->empty())
    return record(false, false, std::nullopt, std::nullopt, "Run the AppImage to add it to your application menu.");
  auto paths = resolve(env);
  if (!paths) return err(paths.error());
  std::string appimage = text_of(*env.appimage);
  // The path goes through text_of here as it does in entry_text, so both spellings agree. Once the
  // AppImage is moved or renamed, the marker still names the old path and the answer is false
  // until the next install.
  bool installed = has_marker(paths->entry, kMarker + appimage) && is_regular_file(paths->icon);
  return record(true, installed, appimage, text_of(paths->entry),
                installed ? "Tillro is available in your application menu." : "Add Tillro to your application menu.");
}

Json status_command(const Environment& env) {
  auto s = status(env);
  if (!s) return record(false, false, std::nullopt, std::nullopt, s.error());
  return std::move(s).value();
}

Result<Json> install(const Environment& env) {
  if (!env.appimage || env.appimage->empty())
    return err("Desktop shortcuts can only be installed while running the AppImage.");
  const std::string& appimage = *env.appimage;
  // Any control character would break the entry's line or its Exec value.
  if (has_control_characters(appimage)) return err("The AppImage path contains unsupported control characters.");
  // A launcher could not find a path that the entry can only spell lossily.
  if (!g_utf8_validate(appimage.data(), static_cast<gssize>(appimage.size()), nullptr))
    return err("The AppImage path is not valid UTF-8.");
  if (!is_regular_file(appimage)) return err("The running AppImage file could not be found.");
  auto paths = resolve(env);
  if (!paths) return err(paths.error());
  // The checks on the AppImage path are done by now, so a refused path leaves the disk untouched.
  // The umask narrows the mode given here.
  if (g_mkdir_with_parents(paths->applications.c_str(), 0777) != 0)
    return err(std::string("could not create applications directory: ") + g_strerror(errno));
  if (g_mkdir_with_parents(paths->icon_dir.c_str(), 0777) != 0)
    return err(std::string("could not create icon directory: ") + g_strerror(errno));
  // The icon goes first, so a new entry does not reach the menu before the file its Icon line
  // names.
  if (auto ok = write_file(paths->icon, env.icon, false); !ok)
    return err("could not install application icon: " + ok.error());
  std::string text = entry_text(appimage, paths->icon);
  // Synced before the rename, so that the final name is not given to contents still waiting to
  // reach the disk.
  if (auto ok = write_file(paths->temporary, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, true);
      !ok)
    return err("could not write desktop entry: " + ok.error());
  // The rename replaces an earlier entry in one step, so a menu reading the folder finds the old
  // entry or the new one, not half a file.
  if (::rename(paths->temporary.c_str(), paths->entry.c_str()) != 0)
    return err(std::string("could not install desktop entry: ") + g_strerror(errno));
  if (::chmod(paths->entry.c_str(), 0755) != 0)
    return err(std::string("could not set desktop entry permissions: ") + g_strerror(errno));
  log::info(kLogTarget, "desktop shortcut installed at " + text_of(paths->entry));
  // Read back from disk, so the caller learns what is really there.
  return status(env);
}

Environment app_environment(App& app) {
  Environment env;
  // An unset variable leaves no value and an empty one gives an empty string; status and install
  // treat the two alike.
  if (const char* v = std::getenv("APPIMAGE")) env.appimage = v;
  std::string home = app.home_dir();
  env.home = home.empty() ? Result<std::string>(err("no home folder is known")) : Result<std::string>(home);
  env.icon = icon_png();
  return env;
}

Result<Json> status_for(App& app, const Invocation&) { return status_command(app_environment(app)); }
Result<Json> install_for(App& app, const Invocation&) { return install(app_environment(app)); }

}  // namespace tillro::desktop_shortcut
