#pragma once
// User intents queued by the views during drawing and applied after it, in the
// same frame, by apply_actions: views never change what is stored or start work.

#include <cstddef>
#include <optional>
#include <string>
#include <variant>

namespace ov {

namespace action {
// Starts the app's program with its launch options (open_app); a failure is a toast.
// Queued by the main button ("Open"), a double click on a card, the table and the drawer.
struct Open {
    std::string id;
};
// Queues an install job, or a reinstall when the app is installed. With a version,
// that version is kept for the app (the newest one clears the choice).
// Queued by the main button, the table, the drawer's version list, SUITEOV_OPEN.
struct Install {
    std::string id;
    std::optional<std::string> version;
};
// Queues an update job to the newest release. Queued by the main button, the table, the drawer.
struct Update {
    std::string id;
};
// Queues an update job for every app with an update. Queued by the title bar's "Update all".
struct UpdateAll {};
// Queues a reinstall job of the installed version. Queued by the "more" menu.
struct Reinstall {
    std::string id;
};
// Opens the uninstall confirmation. Queued by the "more" menu and the drawer.
struct AskUninstall {
    std::string id;
};
// Closes the confirmation and queues an uninstall job. Queued by the uninstall dialog.
struct Uninstall {
    std::string id;
};
// Stops the app's job and drops it from the queue. Queued by the "more" menu, the table
// and the drawer.
struct Cancel {
    std::string id;
};
// Adds the app to the pinned group, at its end. Queued by the "more" menu.
struct Pin {
    std::string id;
};
// Takes the app out of the pinned group. Queued by the "more" menu.
struct Unpin {
    std::string id;
};
// Moves a pinned app one place up or down in the pinned group. Queued by the "more" menu.
struct MoveUp {
    std::string id;
};
struct MoveDown {
    std::string id;
};
// Hides the app from the list (and unpins it). Queued by the "more" menu.
struct Hide {
    std::string id;
};
// Opens the details drawer on the app. Queued by a click on a card or row, Enter, the "more" menu.
struct ShowDetails {
    std::string id;
};
// Closes the drawer and the picture viewer over it. Queued by the drawer's close button and its backdrop.
struct CloseDetails {};
// Shows one of the app's pictures in the picture viewer, over the drawer. Queued by the
// drawer's pictures and by the viewer's arrows and arrow keys.
struct ShowPicture {
    std::string id;
    std::size_t index = 0;
};
// Closes the picture viewer; the drawer stays. Queued by the viewer on a click outside
// the picture and when its app is no longer the drawer's.
struct ClosePicture {};
// Opens the settings window. Queued by the title bar's settings button.
struct OpenSettings {};
// Closes the settings window. Queued by the window's close button, Escape and a click outside it.
struct CloseSettings {};
// Opens the launch options dialog with the app's stored options. Queued by the "more" menu.
struct EditFlags {
    std::string id;
};
// Stores the app's launch options (trimmed; empty removes them) and closes the dialog.
// Queued by the launch options dialog.
struct SaveFlags {
    std::string id;
    std::string text;
};
// Forgets the version kept for the app, so it follows the newest again. Queued by the drawer.
struct UnpinVersion {
    std::string id;
};
// Checks for updates now, announcing what is new. Queued by the title bar's check button.
struct CheckNow {};
// Opens a web page in the browser; other addresses are ignored. Queued by the cards and the drawer.
struct OpenUrl {
    std::string url;
};
// Opens catalog.toml in the text editor, writing the default catalog first when there is
// none. Queued by the footer, the catalog error bar and the settings window.
struct OpenCatalog {};
// Turns starting at log-in on or off in the system, then stores the choice; when the
// system refuses, the choice stays as it was and a toast says why. Queued by the settings window.
struct SetLoginItem {
    bool enable = false;
};
}  // namespace action

using Action =
    std::variant<action::Open, action::Install, action::Update, action::UpdateAll, action::Reinstall,
                 action::AskUninstall, action::Uninstall, action::Cancel, action::Pin, action::Unpin, action::MoveUp,
                 action::MoveDown, action::Hide, action::ShowDetails, action::CloseDetails, action::ShowPicture,
                 action::ClosePicture, action::OpenSettings, action::CloseSettings, action::EditFlags, action::SaveFlags,
                 action::UnpinVersion, action::CheckNow, action::OpenUrl, action::OpenCatalog, action::SetLoginItem>;

struct LauncherApp;

// Applies the queued actions in order, leaving the queue empty.
void apply_actions(LauncherApp& app);

}  // namespace ov
