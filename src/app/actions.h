/*
 * Carries each request as a small value that owns its strings, so it stays valid after the view
 * that made it has finished drawing. One variant covers the different kinds, which lets a single
 * queue keep them in the order they were made. Apps are named by id rather than by pointer,
 * because the list of apps can be replaced before a request is handled.
 */
#pragma once
// User intents queued by the views during drawing and applied after it.

#include <optional>
#include <string>
#include <variant>

namespace ov {

namespace action {
struct Open { std::string id; };
// `version` is empty when no particular release is asked for, as with the "install" preset at
// start-up.
struct Install { std::string id; std::optional<std::string> version; };
struct Update { std::string id; };
struct UpdateAll {};
struct Reinstall { std::string id; };
struct AskUninstall { std::string id; };
struct Uninstall { std::string id; };
struct Cancel { std::string id; };
struct Pin { std::string id; };
struct Unpin { std::string id; };
struct MoveUp { std::string id; };
struct MoveDown { std::string id; };
struct Hide { std::string id; };
struct ShowDetails { std::string id; };
struct CloseDetails {};
struct EditFlags { std::string id; };
struct SaveFlags { std::string id; std::string text; };
struct UnpinVersion { std::string id; };
struct CheckNow {};
struct OpenUrl { std::string url; };
struct OpenCatalog {};
}  // namespace action

using Action = std::variant<action::Open, action::Install, action::Update, action::UpdateAll, action::Reinstall,
                            action::AskUninstall, action::Uninstall, action::Cancel, action::Pin, action::Unpin,
                            action::MoveUp, action::MoveDown, action::Hide, action::ShowDetails,
                            action::CloseDetails, action::EditFlags, action::SaveFlags, action::UnpinVersion,
                            action::CheckNow, action::OpenUrl, action::OpenCatalog>;

// Declared only, as a reference is all this header needs.
struct LauncherApp;

// Applies the queued actions in order, leaving the queue empty.
void apply_actions(LauncherApp& app);

}  // namespace ov
