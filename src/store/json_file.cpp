#include "store/json_file.h"

#include <limits>
#include <set>

#include "i18n/unicode.h"
#include "platform/platform.h"

namespace ov::json_file {

std::optional<Json> parse(std::string_view text, const RepeatIsFatal& repeat_is_fatal) {
    // A byte-order mark is not JSON (the parser would skip it silently).
    if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;

    // The parser keeps the last of repeated keys; the callback watches for them.
    struct Container {
        bool is_object;
        std::set<std::string> keys;
    };
    std::vector<Container> open;  // the containers around the current position
    std::vector<std::string> path;  // where each open container sits, below the top one
    std::string last_key;
    bool fatal = false;

    const Json::parser_callback_t watch = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
        case Json::parse_event_t::object_start:
        case Json::parse_event_t::array_start:
            if (!open.empty()) path.push_back(open.back().is_object ? last_key : "[]");
            open.push_back({event == Json::parse_event_t::object_start, {}});
            break;
        case Json::parse_event_t::object_end:
        case Json::parse_event_t::array_end:
            open.pop_back();
            if (!path.empty()) path.pop_back();
            break;
        case Json::parse_event_t::key:
            last_key = parsed.get<std::string>();
            if (!open.back().keys.insert(last_key).second && repeat_is_fatal(path, last_key)) fatal = true;
            break;
        case Json::parse_event_t::value:
            break;
        }
        return true;
    };
    Json value = Json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
    if (value.is_discarded() || fatal) return std::nullopt;
    return value;
}

std::optional<std::string> read_text(const std::filesystem::path& path) {
    auto text = platform::read_file(path);
    if (!text || !is_valid_utf8(*text)) return std::nullopt;
    return std::move(text.value());
}

void save_text(const std::filesystem::path& path, std::string_view text) {
    if (path.has_parent_path()) (void)platform::create_dirs(path.parent_path());
    // A name of this process's own: another launcher saving the same file at the same
    // moment writes its own temporary file, and each rename replaces the target whole.
    std::filesystem::path temp = path;
    temp.replace_extension(std::to_string(platform::process_id()) + ".json.tmp");
    if (!platform::write_file_synced(temp, text)) return;
    // A failed rename leaves the temporary file; the next save overwrites it.
    (void)platform::rename_over(temp, path);
}

bool read(const Json& json, bool& out) {
    if (!json.is_boolean()) return false;
    out = json.get<bool>();
    return true;
}

bool read(const Json& json, std::string& out) {
    if (!json.is_string()) return false;
    out = json.get<std::string>();
    return true;
}

// Integers only: 1.5 and 1e3 are floating-point numbers to the parser and are refused.
bool read(const Json& json, std::int64_t& out) {
    if (json.is_number_unsigned()) {
        const auto value = json.get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
        out = static_cast<std::int64_t>(value);
        return true;
    }
    if (!json.is_number_integer()) return false;
    out = json.get<std::int64_t>();
    return true;
}

bool read(const Json& json, std::uint32_t& out) {
    std::int64_t value = 0;
    if (!read(json, value) || value < 0 || value > std::numeric_limits<std::uint32_t>::max()) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

std::string dump(const OrderedJson& value, bool pretty) {
    return value.dump(pretty ? 2 : -1, ' ', false, OrderedJson::error_handler_t::replace);
}

}  // namespace ov::json_file
