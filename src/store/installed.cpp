#include "store/installed.h"

#include <algorithm>
#include <vector>

#include "base/unicode.h"
#include "store/json_file.h"

namespace ov {
namespace {

using json_file::field;

// A record's keys, in the order they are written; all are always written.
constexpr json_file::Field<InstalledApp> kFields[] = {
    field<&InstalledApp::version>("version"),
    field<&InstalledApp::installed_at>("installed_at"),
    field<&InstalledApp::path>("path"),
    field<&InstalledApp::kind>("kind"),
    field<&InstalledApp::package>("package"),
    field<&InstalledApp::demo>("demo"),
    field<&InstalledApp::install_root>("install_root"),
};

// Repeating "apps", or a field inside one record, spoils the file; a repeated app id
// keeps the last record.
bool repeat_is_fatal(json_file::KeyPath path, const std::string& key) {
    if (path.empty()) return key == "apps";
    return path.size() == 2 && path[0] == "apps" && json_file::names_field<InstalledApp>(kFields, key);
}

std::optional<InstalledApp> read_record(const json_file::Json& json) {
    InstalledApp app;
    if (!json_file::read_fields<InstalledApp>(json, kFields, app)) return std::nullopt;
    if (!json.contains("version") || !json.contains("installed_at")) return std::nullopt;
    return app;
}

}  // namespace

const InstalledApp* Installed::find(std::string_view id) const {
    const auto it = apps.find(id);
    return it == apps.end() ? nullptr : &it->second;
}

std::string installed_to_json(const Installed& installed) {
    // Sorted ids keep the file stable from one save to the next.
    std::vector<const std::pair<const std::string, InstalledApp>*> entries;
    entries.reserve(installed.apps.size());
    for (const auto& entry : installed.apps) entries.push_back(&entry);
    std::ranges::sort(entries, {}, [](const auto* entry) { return std::string_view(entry->first); });

    // Written straight from the records: the same text as the whole tree pretty-printed,
    // without building the tree (a file of 100,000 records would otherwise hold up the
    // frame that saves it).
    if (entries.empty()) return "{\n  \"apps\": {}\n}";
    std::string out = "{\n  \"apps\": {";
    const char* record_separator = "\n";
    for (const auto* entry : entries) {
        out += record_separator;
        record_separator = ",\n";
        out += "    ";
        json_file::append_string(out, entry->first);
        out += ": {";
        const char* field_separator = "\n";
        for (const auto& field : kFields) {
            out += field_separator;
            field_separator = ",\n";
            out += "      \"";
            out += field.key;
            out += "\": ";
            field.append(entry->second, out);
        }
        out += "\n    }";
    }
    out += "\n  }\n}";
    return out;
}

std::optional<Installed> installed_from_json(std::string_view text) {
    const auto json = json_file::parse(text, repeat_is_fatal);
    if (!json || !json->is_object()) return std::nullopt;
    Installed installed;
    const auto apps = json->find("apps");
    if (apps == json->end()) return installed;
    if (!apps->is_object()) return std::nullopt;
    for (const auto& [id, record] : apps->items()) {
        auto app = read_record(record);
        if (!app) return std::nullopt;
        installed.apps.insert_or_assign(id, std::move(*app));
    }
    return installed;
}

Installed installed_salvaged(std::string_view text) {
    // Each record is read alone: a field repeated inside it spoils that record only.
    const auto repeat_in_record = [](json_file::KeyPath path, const std::string& key) {
        return path.empty() && json_file::names_field<InstalledApp>(kFields, key);
    };
    Installed installed;
    for (const auto& [key, apps] : json_file::salvage_members(text)) {
        if (key != "apps") continue;
        for (const auto& [id, record_text] : json_file::salvage_members(apps)) {
            const auto json = json_file::parse(record_text, repeat_in_record);
            if (!json || !is_valid_utf8(id)) continue;
            if (auto app = read_record(*json)) installed.apps.insert_or_assign(id, std::move(*app));
        }
    }
    return installed;
}

Loaded<Installed> read_installed(const std::filesystem::path& path) {
    return json_file::load_file<Installed>(
        path,
        [](std::string_view text) { return is_valid_utf8(text) ? installed_from_json(text) : std::nullopt; },
        installed_salvaged);
}

Installed load_installed(const std::filesystem::path& path) { return read_installed(path).value; }

Status save_installed(const std::filesystem::path& path, const Installed& installed) {
    return json_file::save_text(path, installed_to_json(installed));
}

}  // namespace ov
