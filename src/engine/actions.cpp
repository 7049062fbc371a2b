/*
 * Carries out the user intents that collected in app.actions. apply_actions takes the whole batch
 * and hands each action to apply, which visits the variant and runs the one handler for its type.
 * A handler changes the settings, changes the dialog, drawer and viewer state held in LauncherApp,
 * or asks LauncherApp and the platform layer to start work. Handlers that change settings set
 * settings_dirty rather than saving them here. Failures of the browser, the editor and the login
 * item end as toasts, so no error goes back to the caller.
 */
#include "engine/actions.h"

#include <algorithm>

#include "base/unicode.h"
#include "catalog/default_catalog.h"
#include "engine/job_queue.h"
#include "engine/launcher_app.h"
#include "i18n/translate.h"
#include "jobs/safe_names.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/process.h"

namespace ov {
namespace {

// Gathers the lambdas' call operators into one overload set, so std::visit picks the handler by
// the action's type. No handler takes a generic argument, so a new alternative in Action without a
// handler here does not compile.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Lets Overloaded{...} work out its base types from the lambdas, whose types cannot be written
// down.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

bool listed(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// The action is taken by non-const reference because some handlers move strings out of it; apply
// each action only once. A return inside a handler leaves that handler alone.
void apply(LauncherApp& app, Action& todo) {
    Settings& s = app.settings;
    std::visit(Overloaded{
                   [&](action::Open& a) { app.open_app(a.id); },
                   [&](action::Install& a) {
                       // Picking the newest release means following the newest, so the stored
                       // choice goes. With 2.1 as the latest, picking 2.0 stores "2.0", and
                       // picking 2.1 erases the entry. When the app or its latest release is not
                       // found, the picked version is stored. Without a version, an earlier choice
                       // stays untouched.
                       if (a.version) {
                           const AppEntry* entry = app.find_app(a.id);
                           const Release* current = entry ? app.latest(*entry) : nullptr;
                           if (current && current->version == *a.version) s.versions.erase(a.id);
                           else
                               s.versions[a.id] = *a.version;
                           app.settings_dirty = true;
                       }
                       // Decided when the action is applied, not when the button was drawn. The
                       // version is moved away in the next call, so the comparison above has to
                       // come first.
                       const JobKind kind = app.installed_app(a.id) ? JobKind::Reinstall : JobKind::Install;
                       app.queue(a.id, kind, std::move(a.version));
                   },
                   [&](action::Update& a) { app.queue(a.id, JobKind::Update, std::nullopt); },
                   [&](action::UpdateAll&) {
                       for (const std::string& id : app.update_list()) app.queue(id, JobKind::Update, std::nullopt);
                   },
                   [&](action::Reinstall& a) {
                       // The installed version is passed on explicitly, so that a reinstall does
                       // not turn into an update; without an install record no version is named.
                       const InstalledApp* record = app.installed_app(a.id);
                       app.queue(a.id, JobKind::Reinstall, record ? std::optional(record->version) : std::nullopt);
                   },
                   [&](action::AskUninstall& a) { app.confirm_uninstall = a.id; },
                   [&](action::Uninstall& a) {
                       // a.id is the action's own string, so it outlives the reset of
                       // confirm_uninstall.
                       app.confirm_uninstall.reset();
                       app.queue(a.id, JobKind::Uninstall, std::nullopt);
                   },
                   [&](action::Cancel& a) { cancel_job(app, a.id); },
                   [&](action::Pin& a) {
                       // An id may stand in the pinned list only once: the moves below act on the
                       // first match, so a second copy would stay behind.
                       if (listed(s.pinned, a.id)) return;
                       s.pinned.push_back(a.id);
                       app.settings_dirty = true;
                   },
                   [&](action::Unpin& a) {
                       std::erase(s.pinned, a.id);
                       app.settings_dirty = true;
                   },
                   [&](action::MoveUp& a) {
                       // The list's order is the display order of the group: with a, b, c, moving
                       // c up gives a, c, b. An id that is not pinned, or is already first,
                       // changes nothing and leaves the settings clean; the check for begin() also
                       // keeps it - 1 inside the list.
                       const auto it = std::find(s.pinned.begin(), s.pinned.end(), a.id);
                       if (it == s.pinned.end() || it == s.pinned.begin()) return;
                       std::iter_swap(it, it - 1);
                       app.settings_dirty = true;
                   },
                   [&](action::MoveDown& a) {
                       const auto it = std::find(s.pinned.begin(), s.pinned.end(), a.id);
                       // The test for end() must come first, since it + 1 may not be formed from
                       // end().
                       if (it == s.pinned.end() || it + 1 == s.pinned.end()) return;
                       std::iter_swap(it, it + 1);
                       app.settings_dirty = true;
                   },
                   [&](action::Hide& a) {
                       // The guard keeps the id from being listed twice; unpinning runs even if
                       // the app was hidden already.
                       if (!listed(s.hidden, a.id)) s.hidden.push_back(a.id);
                       std::erase(s.pinned, a.id);
                       app.settings_dirty = true;
                   },
                   [&](action::ShowDetails& a) { app.details = a.id; },
                   [&](action::CloseDetails&) {
                       // The viewer lies over the drawer, so it must not stay open once the drawer
                       // is gone.
                       app.details.reset();
                       app.lightbox.reset();
                   },
                   [&](action::ShowPicture& a) {
                       app.lightbox = {std::move(a.id), a.index};
                   },
                   [&](action::ClosePicture&) { app.lightbox.reset(); },
                   [&](action::OpenSettings&) { app.settings_open = true; },
                   [&](action::CloseSettings&) { app.settings_open = false; },
                   [&](action::EditFlags& a) {
                       // Looked up with find, because operator[] would add an empty entry to the
                       // settings just by opening the dialog.
                       const auto it = s.launch_flags.find(a.id);
                       app.flags_edit.emplace(a.id, it == s.launch_flags.end() ? std::string() : it->second);
                   },
                   [&](action::SaveFlags& a) {
                       // Text of spaces alone counts as empty and erases the entry, so
                       // launch_flags gets no blank options from here. The trimmed text is only a
                       // view, hence the copy into a string when it is stored.
                       const std::string_view trimmed = trim(a.text);
                       if (trimmed.empty()) s.launch_flags.erase(a.id);
                       else
                           s.launch_flags[a.id] = std::string(trimmed);
                       app.flags_edit.reset();
                       app.settings_dirty = true;
                       // The menu entry starts the app as Open does: with the options.
                       const AppEntry* entry = app.find_app(a.id);
                       // Only a "zip" install with a recorded path has its menu entry rewritten.
                       // This comes after the options are stored, so the new ones are already in
                       // the settings.
                       const InstalledApp* record = app.installed_app(a.id);
                       if (entry && record && record->kind == "zip" && !record->path.empty())
                           update_menu_entry(app, *entry, platform::path_from_utf8(record->path));
                   },
                   [&](action::UnpinVersion& a) {
                       s.versions.erase(a.id);
                       app.settings_dirty = true;
                   },
                   [&](action::CheckNow&) { app.check_now(); },
                   [&](action::OpenUrl& a) {
                       // Only web pages: a catalog must not make the launcher open files or programs.
                       if (!is_web_address(a.url)) return;
                       if (const Status opened = platform::open_url(a.url); !opened)
                           app.toast(fill(app.t("Couldn't open the web page: {e}. Open {url} in your browser."),
                                          {{"e", system_text(app.spanish, opened.error())}, {"url", a.url}}));
                   },
                   [&](action::OpenCatalog&) {
                       const auto file = app.paths.catalog();
                       // The outcome of this write is not looked at; the editor is started on the
                       // path either way.
                       if (!platform::path_exists(file)) (void)platform::replace_file(file, default_catalog_text());
                       const std::string name = platform::path_to_utf8(file);
                       if (const Status started = platform::start_detached(platform::tools().editor, {name}); !started)
                           app.toast(fill(app.t("Couldn't open the catalog in an editor: {e}. Open {file} yourself."),
                                          {{"e", system_text(app.spanish, started.error())}, {"file", name}}));
                   },
                   [&](action::SetLoginItem& a) {
                       if (const Status done = platform::set_login_item(a.enable); !done) {
                           app.toast(fill(app.t("Couldn't change the login item: {e}"), {{"e", done.error()}}));
                           return;
                       }
                       s.start_at_login = a.enable;
                       app.settings_dirty = true;
                   },
               },
               todo);
}

}  // namespace

void apply_actions(LauncherApp& app) {
    // The batch is taken out of the app before the loop, so an action queued by a handler cannot
    // disturb the iteration; it waits for the next call.
    std::vector<Action> todo = std::exchange(app.actions, {});
    for (Action& a : todo) apply(app, a);
}

}  // namespace ov
