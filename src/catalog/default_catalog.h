#pragma once
// The catalog written on first start, and the example apps recorded once.

#include <span>
#include <string_view>

namespace ov {

// The whole catalog.toml written when the file is missing or outdated; it always parses.
std::string_view default_catalog_text();

// Texts that older catalog files carry, rewritten when the file is migrated.
inline constexpr std::string_view old_heron_website_line = R"(website = "https://github.com/orvane/heron")";
inline constexpr std::string_view heron_website_line = R"(website = "https://orvane.dev/heron")";
inline constexpr std::string_view old_website_root = "https://orvane.app";
inline constexpr std::string_view old_website_host = "orvane.app";
inline constexpr std::string_view website_root = "https://orvane.dev";

// An app of an earlier default catalog, seeded into the installed-apps record on first start.
struct ExampleApp {
    std::string_view id, version;
};

std::span<const ExampleApp> example_apps();

}  // namespace ov
