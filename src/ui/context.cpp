/*
 * Finds the Context through the current ImGui context's UserData, makes cached textures on first
 * use and frees the held ones when the Context dies.
 */
#include "ui/context.h"

namespace ov::ui {

Context::~Context() {
    // Textures are released through `destroy`, so it must still work when the Context is
    // destroyed.
    if (!textures.destroy) return;
    for (const auto& [key, texture] : texture_cache) textures.destroy(texture);
    if (layer.texture) textures.destroy(layer.texture);
    if (font_texture) textures.destroy(font_texture);
}

void attach(Context* context) { ImGui::GetIO().UserData = context; }

Context& context() {
    auto* ctx = static_cast<Context*>(ImGui::GetIO().UserData);
    IM_ASSERT(ctx && "ui::attach() was not called for this ImGui context");
    return *ctx;
}

ImTextureID cached_texture(ImGuiID key, const std::function<std::optional<Image>()>& make) {
    Context& ctx = context();
    if (auto it = ctx.texture_cache.find(key); it != ctx.texture_cache.end()) return it->second;
    // Checked first, so `make` does no work when no texture could be created.
    if (!ctx.textures.create) return nullptr;
    std::optional<Image> image = make();
    if (!image) return nullptr;
    ImTextureID texture = ctx.textures.create(*image);
    // A failed creation is not stored, so the next call tries again.
    if (texture) ctx.texture_cache.emplace(key, texture);
    return texture;
}

}  // namespace ov::ui
