/*
 * Reports which asset pack is in use and moves a downloaded one into use, answering with a JSON
 * status. Applying a staged pack writes a confirmation record for its generation; the ready
 * command later deletes that record once it matches the active generation. Both commands work on
 * the records kept by the store, and their replies are built by the same status function, so they
 * have one shape.
 */
#include "assets/asset_commands.h"

#include "assets/asset_store.h"
#include "framework/log.h"

namespace tillro::assets {

// The pending fields are written as null when nothing is staged, so the keys are present in every
// reply.
Json AssetStatus::to_json() const {
  Json json = Json::object();
  json["available"] = available;
  json["shellVersion"] = shell_version;
  json["shellApi"] = shell_api;
  json["activeGeneration"] = active_generation;
  json["activeLabel"] = active_label;
  json["source"] = source;
  json["pendingGeneration"] = pending_generation ? Json(*pending_generation) : Json(nullptr);
  json["pendingLabel"] = pending_label ? Json(*pending_label) : Json(nullptr);
  json["updateAvailable"] = update_available;
  json["fullUpdateRequired"] = full_update_required;
  json["checking"] = checking;
  json["message"] = message;
  return json;
}

// Active and pending are read once into locals, so the fields taken from them agree within one
// reply. Without an active pack the generation is 0 and the source "baseline".
AssetStatus status(const AssetStore& store, std::string_view message) {
  const std::optional<ActiveAsset> active = store.active();
  const std::optional<ActiveAsset> pending = store.pending();

  AssetStatus s;
  s.available = true;
  s.shell_version = store.shell_version();
  s.shell_api = kShellApi;
  s.active_generation = active ? active->generation : 0;
  s.active_label = active ? active->label : "Bundled baseline";
  s.source = active ? "downloaded" : "baseline";
  if (pending) {
    s.pending_generation = pending->generation;
    s.pending_label = pending->label;
  }
  s.update_available = pending.has_value();
  s.full_update_required = false;
  s.checking = store.checking();
  // A caller's message wins over the derived ones, and a pending update comes before the baseline
  // text: on the baseline with an update staged, the reply speaks of the update.
  if (!message.empty()) {
    s.message = std::string(message);
  } else if (pending) {
    s.message = "Update ready. Applying automatically.";
  } else if (!active) {
    s.message = "Using the bundled baseline assets.";
  } else {
    s.message = "You are up to date.";
  }
  return s;
}

Json asset_status(const AssetStore& store) {
  AssetStatus s = status(store, "");
  log::info(kLogTarget, "asset_status shell=" + s.shell_version + " source=" + s.source +
                            " active=" + std::to_string(s.active_generation) + " pending=" +
                            (s.pending_generation ? std::to_string(*s.pending_generation) : std::string("none")));
  return s.to_json();
}

Json asset_ready(AssetStore& store) {
  log::info(kLogTarget, "asset_ready command invoked");
  const std::optional<ActiveAsset> active = store.active();
  // With generation 7 active, a record for 7 is deleted, while one for 8 stays. With no active
  // pack, nothing is confirmed.
  const std::optional<ConfirmAsset> confirm = read_confirm_json(store.confirm_path());
  // A confirmation for another generation is left for the next start.
  if (confirm && active && confirm->generation == active->generation) {
    store.remove_if_exists(store.confirm_path());
    log::info(kLogTarget, "asset generation " + std::to_string(active->generation) + " confirmed ready");
  }
  return status(store, "").to_json();
}

Result<Json> asset_apply(AssetStore& store) {
  log::info(kLogTarget, "asset_apply command invoked");
  std::optional<ActiveAsset> staged = store.pending();
  // Having nothing to apply is an ordinary status reply; only a failed record write returns an
  // error.
  if (!staged) return status(store, "No downloaded asset update is ready.").to_json();

  const std::optional<ActiveAsset> active = store.active();
  // Generations must rise: with 7 active, a staged 7 or 6 is dropped and its record removed, while
  // 8 goes on.
  if (active && active->generation >= staged->generation) {
    store.remove_if_exists(store.next_path());
    return status(store, "You are up to date.").to_json();
  }

  // The outgoing pack is noted inside the new record, since writing that record replaces the old
  // one. It stays empty when the baseline was in use.
  staged->previous = active ? std::optional(active->as_previous()) : std::nullopt;
  // Confirmation first, active record second, staged record last: a crash
  // between any two leaves a state that the next start rolls back or
  // promotes again.
  if (auto st = store.write_json_atomic(store.confirm_path(), to_json(ConfirmAsset{staged->generation})); !st)
    return err(st.error());
  // A failure here returns with the staged record still in place, so the apply can be tried again.
  if (auto st = store.write_json_atomic(store.active_path(), to_json(*staged)); !st) return err(st.error());
  store.remove_if_exists(store.next_path());
  // Reached only after both writes succeeded, so a failed write never switches the store to the
  // new pack. `staged` is moved from here and must not be read afterwards.
  store.set_active(std::move(staged));
  store.cleanup_versions();
  log::info(kLogTarget, "asset pack activated in-session");
  return status(store, "Asset update applied.").to_json();
}

}  // namespace tillro::assets
