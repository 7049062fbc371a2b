#pragma once
// The catalog of apps, read from catalog.toml.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.h"

namespace ov {

using Rgb = std::array<std::uint8_t, 3>;

struct Feature {
    std::string title;
    std::string text;
};

struct Shot {
    std::string caption;
};

struct Release {
    std::string version;
    std::string date;
    float size_mb = 0;
    std::vector<std::string> notes;
    bool prerelease = false;
    std::string download_url;
    std::string sha256;  // optional hex digest of the download
    // The download's exact size in bytes; a feed's releases must give it (and sha256).
    std::optional<std::uint64_t> size;
};

struct AppEntry {
    std::string id;
    std::string name;
    std::string tagline;
    std::string headline;
    std::string about;
    Rgb color{78, 123, 251};
    Rgb ink_light{22, 89, 196};
    Rgb ink_dark{116, 170, 255};
    std::string kind = "official";
    std::string publisher;
    std::string website;
    std::string platforms;
    std::string program;
    std::vector<std::string> program_args;
    bool coming_soon = false;
    std::string glyph;
    std::vector<Feature> features;
    std::vector<Shot> shots;
    std::vector<Release> releases;
    // Came from a signed feed, not the user's own catalog: it opens only a program
    // inside the folder it was installed into.
    bool from_feed = false;

    // (base, accent): views into `name`.
    std::pair<std::string_view, std::string_view> name_parts() const;
    // At most two letters, upper case.
    std::string initials() const;
    // The current release: the first one, or the first that is not a pre-release.
    const Release* latest(bool prereleases) const;
    // The first release with exactly this version.
    const Release* release(std::string_view version) const;
};

// A signed catalog that a publisher serves: where it is and the key it must be signed with.
struct FeedSource {
    std::string url;
    std::string public_key;                // one key (kept for older catalogs)
    std::vector<std::string> public_keys;  // or several
};

struct Catalog {
    std::vector<AppEntry> apps;
    // The publisher raises it with every publication of a feed.
    std::optional<std::int64_t> serial;
    // The user's catalog may name a feed in a [feed] table.
    std::optional<FeedSource> feed;
    // A feed's signed header: when it was published and until when it holds (seconds
    // since the epoch, from TOML offset date-times), the address it is published at,
    // a new home it moves to, the key that signs it next and keys no longer to trust.
    std::optional<std::int64_t> published;
    std::optional<std::int64_t> expires;
    std::string feed_url;
    std::string next_feed_url;
    std::string next_public_key;
    std::vector<std::string> revoked_keys;
};

// Reads a whole catalog text; the error is the TOML reader's own message.
Result<Catalog> parse_catalog(std::string_view text);

}  // namespace ov
