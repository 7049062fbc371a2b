#pragma once
// State that lives as long as one ImGui context: texture services and handles,
// and the baked fonts. The window shell (or a test harness) owns it and hangs it
// on the context through ImGuiIO::UserData.

#include <imgui.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/access.h"
#include "ui/focus.h"
#include "ui/frame.h"
#include "ui/layer.h"
#include "ui/shadows.h"

namespace ov::ui {

// Creates and frees textures from unmultiplied RGBA pixels (linear filtering,
// clamped edges, no mipmaps). Headless tests put a fake in here.
struct TextureApi {
    std::function<ImTextureID(const Image&)> create;
    std::function<void(ImTextureID)> destroy;
};

enum class Family { Proportional, Monospace, Bold };

struct BakedFont {
    float size = 0;
    ImFont* font = nullptr;
};

struct Context {
    TextureApi textures;
    std::unordered_map<ImGuiID, ImTextureID> texture_cache;
    // Per family, ascending by size.
    std::array<std::vector<BakedFont>, 3> fonts;
    Shadows shadows;
    FocusState focus;
    AccessState access;
    // The one picture kept in a texture between frames: the backdrop.
    CachedLayer layer;
    ImTextureID font_texture = nullptr;  // when the shell uploaded the atlas itself

    Context() = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context();
};

// Hangs `context` on the current ImGui context (nullptr detaches it).
void attach(Context* context);
// The Context of the current ImGui context; attach() must have been called.
Context& context();

// The texture stored under `key`, or one made from `make()` and stored. When
// `make` yields nothing, nothing is stored (a later call tries again) and the
// result is null.
ImTextureID cached_texture(ImGuiID key, const std::function<std::optional<Image>()>& make);

}  // namespace ov::ui
