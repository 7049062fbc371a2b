/*
 * Turns settings into JSON text and back through one table of fields, so that writing, strict
 * reading and salvage agree on the keys. Reading a file goes through the strict reader, with the
 * salvaging one supplied for text that the strict one rejects. Saving renders the whole text
 * before the file layer is called. Enumerations are stored as names, taken from the tables at the
 * top.
 */
#include "store/settings.h"

#include "base/unicode.h"
#include "store/json_file.h"

namespace ov::json_file {

// The texts of the file, in each enumeration's declaration order.
template <>
struct EnumText<View> {
    // Position ties a name to its enumerator: "Table" stands second because View::Table is 1. An
    // enumerator added or moved in settings.h needs the same change here, and a renamed text no
    // longer matches files already saved.
    static constexpr std::string_view names[] = {"Grid", "Table"};
};
template <>
struct EnumText<SortKey> {
    static constexpr std::string_view names[] = {"Suite",  "RecentlyUpdated", "FrequentlyUsed", "NameAz",
                                                 "NameZa", "Status",          "Released",       "Author"};
};
template <>
struct EnumText<Theme> {
    static constexpr std::string_view names[] = {"System", "Light", "Dark"};
};
template <>
struct EnumText<Language> {
    static constexpr std::string_view names[] = {"Auto", "English", "Spanish"};
};
template <>
struct EnumText<CheckEvery> {
    static constexpr std::string_view names[] = {"Hour", "FourHours", "Day", "Never"};
};
template <>
struct EnumText<PackageKind> {
    static constexpr std::string_view names[] = {"Msi", "Zip"};
};
template <>
struct EnumText<LauncherChannel> {
    static constexpr std::string_view names[] = {"Stable", "Nightly"};
};

}  // namespace ov::json_file

namespace ov {
namespace {

using json_file::field;

// The file's keys, in the order they are written. A member of Settings with no row here
// is never saved; tests/core/store_test.cpp counts the members against the rows.
constexpr json_file::Field<Settings> kFields[] = {
    field<&Settings::install_root>("install_root"),
    field<&Settings::view>("view"),
    field<&Settings::sort>("sort"),
    field<&Settings::sort_descending>("sort_descending"),
    field<&Settings::theme>("theme"),
    field<&Settings::language>("language"),
    field<&Settings::close_to_tray>("close_to_tray"),
    field<&Settings::start_at_login>("start_at_login"),
    field<&Settings::check_every>("check_every"),
    field<&Settings::auto_update>("auto_update"),
    field<&Settings::batch_updates>("batch_updates"),
    field<&Settings::notify>("notify"),
    field<&Settings::prereleases>("prereleases"),
    field<&Settings::versions>("versions"),
    field<&Settings::launcher_version>("launcher_version"),
    field<&Settings::preferred_kind>("preferred_kind"),
    field<&Settings::last_check>("last_check"),
    field<&Settings::hide_community_apps>("hide_community_apps"),
    field<&Settings::hidden>("hidden"),
    field<&Settings::launches>("launches"),
    field<&Settings::pinned>("pinned"),
    field<&Settings::launch_flags>("launch_flags"),
    field<&Settings::notified>("notified"),
    field<&Settings::seeded_demo>("seeded_demo"),
};

}  // namespace

// Never leaves the switch and ends as an absent value instead of 0, which a caller could take for
// an interval that has always elapsed.
std::optional<std::int64_t> check_interval(CheckEvery every) {
    switch (every) {
        case CheckEvery::Hour: return 3600;
        case CheckEvery::FourHours: return 14400;
        case CheckEvery::Day: return 86400;
        case CheckEvery::Never: break;
    }
    return std::nullopt;
}

std::string settings_to_json(const Settings& settings) {
    return json_file::dump(json_file::write_fields<Settings>(settings, kFields), true);
}

std::string settings_to_compact_json(const Settings& settings) {
    return json_file::dump(json_file::write_fields<Settings>(settings, kFields), false);
}

std::optional<Settings> settings_from_json(std::string_view text) {
    // A setting given twice spoils the file; inside a map the last entry wins.
    const auto repeat_is_fatal = [](json_file::KeyPath path, const std::string& key) {
        // An empty path means the top level. Two "view" keys there reject the text, while an id
        // repeated inside "versions" does not, nor does a repeated top-level key that no row
        // names.
        return path.empty() && json_file::names_field<Settings>(kFields, key);
    };
    const auto json = json_file::parse(text, repeat_is_fatal);
    Settings settings;
    // The parse result is tested first because the second half dereferences it. Settings filled
    // before a field fails are dropped with the local object, so a caller gets a full reading or
    // nothing.
    if (!json || !json_file::read_fields<Settings>(*json, kFields, settings)) return std::nullopt;
    return settings;
}

Settings settings_salvaged(std::string_view text) {
    // Starts from the defaults, so a field that cannot be salvaged simply keeps its initial value.
    Settings settings;
    json_file::salvage_fields<Settings>(text, kFields, settings);
    return settings;
}

Loaded<Settings> read_settings(const std::filesystem::path& path) {
    // Text that is not valid UTF-8 counts as a failed strict reading, even if its JSON structure
    // would parse.
    return json_file::load_file<Settings>(
        path, [](std::string_view text) { return is_valid_utf8(text) ? settings_from_json(text) : std::nullopt; },
        settings_salvaged);
}

// Drops the state, the damaged bytes and the error text. A caller that must tell real defaults
// from a file that could not be read needs read_settings.
Settings load_settings(const std::filesystem::path& path) { return read_settings(path).value; }

Status save_settings(const std::filesystem::path& path, const Settings& settings) {
    return json_file::save_text(path, settings_to_json(settings));
}

}  // namespace ov
