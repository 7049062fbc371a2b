#include "store/installed.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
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

// Reads the text straight into the records, by the rules `read_record` applies to
// a tree: the top is an object; "apps", when present, an object of records; each
// record an object whose known fields have their types and that holds "version"
// and "installed_at"; members of any other name and shape are passed over.
// Repeating "apps", or a field inside one record, spoils the text; a repeated app
// id keeps the last record, even when an earlier one was bad.
class RecordsReader final : public nlohmann::json_sax<json_file::Json> {
public:
    using Scalar = json_file::Scalar;

    bool null() override { return scalar(Scalar{}); }
    bool boolean(bool value) override { return scalar(Scalar{.kind = Scalar::Kind::Boolean, .boolean = value}); }
    bool number_integer(number_integer_t value) override {
        return scalar(Scalar{.kind = Scalar::Kind::Integer, .integer = value});
    }
    bool number_unsigned(number_unsigned_t value) override {
        return scalar(Scalar{.kind = Scalar::Kind::Unsigned, .unsigned_integer = value});
    }
    bool number_float(number_float_t, const string_t&) override { return scalar(Scalar{.kind = Scalar::Kind::Float}); }
    bool string(string_t& value) override { return scalar(Scalar{.kind = Scalar::Kind::String, .text = &value}); }
    bool binary(binary_t&) override { return false; }  // not in JSON text
    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    bool key(string_t& key) override {
        if (skip_from_ > 0) return true;
        if (depth_ == kTop) {
            apps_next_ = key == "apps";
            if (apps_next_ && std::exchange(seen_apps_, true)) return false;
        } else if (depth_ == kApps) {
            id_ = std::move(key);
        } else {
            field_ = -1;
            for (std::size_t i = 0; i < std::size(kFields); ++i) {
                if (kFields[i].key != key) continue;
                if (seen_fields_ & (1u << i)) return false;
                seen_fields_ |= 1u << i;
                field_ = int(i);
                break;
            }
        }
        return true;
    }

    std::optional<Installed> take() {
        if (!bad_ids_.empty()) return std::nullopt;
        return std::move(installed_);
    }

private:
    // How deep each part of the file sits: the top object, "apps", one record.
    static constexpr int kTop = 1, kApps = 2, kRecord = 3;
    static_assert(std::size(kFields) <= 32, "seen_fields_ holds one bit per field");

    bool scalar(Scalar value) {
        if (skip_from_ > 0) return true;
        if (depth_ == 0) return false;           // the top is not an object
        if (depth_ == kTop) return !apps_next_;  // other members are passed over; "apps" is an object
        if (depth_ == kApps) {
            record_bad();
            return true;
        }
        if (field_ >= 0 && !kFields[field_].take(value, record_)) record_ok_ = false;
        return true;
    }

    bool open(bool object) {
        ++depth_;
        if (skip_from_ > 0) return true;
        switch (depth_) {
            case kTop: return object;
            case kApps:
                if (apps_next_) return object;
                break;
            case kRecord:
                if (object) {
                    record_ = {};
                    record_ok_ = true;
                    seen_fields_ = 0;
                    return true;
                }
                record_bad();
                break;
            default:  // a field holds a scalar
                if (field_ >= 0) record_ok_ = false;
                break;
        }
        skip_from_ = depth_;
        return true;
    }

    bool close() {
        if (skip_from_ == depth_) skip_from_ = 0;
        else if (skip_from_ == 0 && depth_ == kRecord)
            record_done();
        --depth_;
        return true;
    }

    void record_done() {
        constexpr auto bit = [](std::string_view key) {
            std::uint32_t b = 0;
            for (std::size_t i = 0; i < std::size(kFields); ++i)
                if (kFields[i].key == key) b = 1u << i;
            return b;
        };
        constexpr std::uint32_t kRequired = bit("version") | bit("installed_at");
        if (!record_ok_ || (seen_fields_ & kRequired) != kRequired) {
            record_bad();
            return;
        }
        if (!bad_ids_.empty()) bad_ids_.erase(id_);
        installed_.apps.insert_or_assign(std::move(id_), std::move(record_));
    }

    void record_bad() {
        installed_.apps.erase(id_);
        bad_ids_.insert(id_);
    }

    Installed installed_;
    std::unordered_set<std::string> bad_ids_;  // ids whose last record did not read
    int depth_ = 0;                            // containers open
    int skip_from_ = 0;                        // the depth of the container being passed over, or 0
    bool apps_next_ = false;
    bool seen_apps_ = false;
    std::string id_;
    InstalledApp record_;
    bool record_ok_ = true;
    std::uint32_t seen_fields_ = 0;
    int field_ = -1;  // the field whose value comes next, or -1
};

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
    // No tree first: at 100,000 records building one costs more than the records.
    RecordsReader reader;
    if (!json_file::sax_parse(text, reader)) return std::nullopt;
    return reader.take();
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
        path, [](std::string_view text) { return is_valid_utf8(text) ? installed_from_json(text) : std::nullopt; },
        installed_salvaged);
}

Installed load_installed(const std::filesystem::path& path) { return read_installed(path).value; }

Status save_installed(const std::filesystem::path& path, const Installed& installed) {
    return json_file::save_text(path, installed_to_json(installed));
}

}  // namespace ov
