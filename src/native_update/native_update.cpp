/*
 * Answers the update commands with JSON records and drives an install through an Updater that
 * env.updater makes anew for each call. Neither check nor install contacts the feed without an
 * AppImage path, and install asks the feed itself, so it depends on no earlier check. During an
 * install the shared installing flag keeps a second one out, and progress goes out as events until
 * the restart is requested.
 */
#include "native_update/native_update.h"

#include <limits>

#include "framework/log.h"

namespace tillro::native_update {
namespace {

constexpr const char* kLogTarget = "tillro_lib::native_update";
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// A null `release` turns version, notes and date into JSON nulls instead of leaving the keys out,
// so the record has the same keys in every state.
Json status_record(bool supported, const std::string& current_version, bool available, const Release* release,
                   const char* state, const std::string& message) {
  Json j = Json::object();
  j["supported"] = supported;
  j["platform"] = "linux";
  j["currentVersion"] = current_version;
  j["available"] = available;
  j["version"] = release ? Json(release->version_text) : Json(nullptr);
  j["notes"] = release && release->notes ? Json(*release->notes) : Json(nullptr);
  j["date"] = release && release->pub_date ? Json(display_date(*release->pub_date)) : Json(nullptr);
  j["size"] = nullptr;
  j["installPermission"] = nullptr;
  j["state"] = state;
  j["message"] = message;
  return j;
}

// Clears the install flag unless the install went through to the restart.
struct InstallSlot {
  std::atomic<bool>* flag;
  bool held = false;
  bool release_on_exit = true;
  explicit InstallSlot(std::atomic<bool>* f) : flag(f) {
    bool expected = false;
    // The exchange tests and sets the flag in one step, so of two simultaneous installs only one
    // gets the slot. Without a flag the slot counts as held and nothing is guarded.
    held = !flag || flag->compare_exchange_strong(expected, true);
  }
  ~InstallSlot() {
    // A refused install must not clear the flag, since it belongs to the one still running; hence
    // the test of `held`.
    if (flag && held && release_on_exit) flag->store(false);
  }
};

}  // namespace

void Progress::add(std::uint64_t chunk, std::optional<std::uint64_t> announced) {
  // The room left is compared before adding, because the sum itself could wrap around to a small
  // number.
  downloaded = chunk > kMax - downloaded ? kMax : downloaded + chunk;
  // The latest announcement replaces the earlier one, so a chunk without a length makes the total
  // unknown again.
  total = announced;
}

std::uint8_t Progress::percent() const {
  // An unknown or zero total reads 0, which also avoids dividing by zero.
  if (!total || *total == 0) return 0;
  // Exact in 128 bits, so a finished download of any size reads 100.
  __extension__ using Wide = unsigned __int128;
  // The division rounds down: 199 of 200 bytes give 99, and 100 appears only once the whole total
  // has arrived. Receiving more than was announced is capped below.
  Wide p = static_cast<Wide>(downloaded) * 100 / *total;
  return static_cast<std::uint8_t>(p > 100 ? 100 : p);
}

Json Progress::payload() const {
  Json j = Json::object();
  j["downloaded"] = downloaded;
  j["total"] = total ? Json(*total) : Json(nullptr);
  j["percent"] = percent();
  return j;
}

Result<Json> check(const Environment& env) {
  log::info(kLogTarget, "native update check requested (platform=linux)");
  // Only an unset path means unsupported; an empty one still counts as present. This is a normal
  // record, whereas feed failures below are returned as errors.
  if (!env.appimage)
    return status_record(false, env.current_version, false, nullptr, "unsupported",
                         "Native updates are handled by the AppImage or Windows installer.");
  auto updater = env.updater();
  if (!updater) return err(updater.error());
  auto offered = updater->check();
  if (!offered) return err(offered.error());
  if (!*offered)
    return status_record(true, env.current_version, false, nullptr, "up_to_date",
                         "You are using the latest app version.");
  const Release& r = **offered;
  return status_record(true, env.current_version, true, &r, "available", "Tillro " + r.version_text + " is available.");
}

Result<Json> install(const Environment& env) {
  log::info(kLogTarget, "native update install requested (platform=linux)");
  if (!env.appimage) return err("This build cannot install a native update.");
  // Taken before the feed is asked, so the flag covers the whole install. Each error return below
  // frees it again through the destructor.
  InstallSlot slot(env.installing);
  if (!slot.held) return err("A native update is already being installed.");
  auto updater = env.updater();
  if (!updater) return err(updater.error());
  auto offered = updater->check();
  if (!offered) return err(offered.error());
  if (!*offered) return err("No native update is available.");

  Progress progress;
  // A first event with 0 bytes, a null total and 0 percent goes out before any data arrives.
  env.emit(kProgressEvent, progress.payload());
  auto installed = updater->download_and_install(**offered, *env.appimage,
                                                 [&](std::uint64_t chunk, std::optional<std::uint64_t> total) {
                                                   progress.add(chunk, total);
                                                   env.emit(kProgressEvent, progress.payload());
                                                 });
  if (!installed) return err(installed.error());
  // The new release is in place: nothing may start a second install before
  // the process is replaced.
  slot.release_on_exit = false;
  env.emit(kRestartingEvent, nullptr);
  env.restart();
  return Json(nullptr);
}

Json download(const std::string& current_version) {
  log::info(kLogTarget, "native update download requested (platform=linux)");
  return status_record(true, current_version, false, nullptr, "unavailable",
                       "Native download is managed by the desktop updater.");
}

}  // namespace tillro::native_update
