#include "store/json_file.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/unicode.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"

namespace ov::json_file {

namespace {

// Builds the value as the parser reads it and watches for repeated keys. Built by
// hand rather than through the parser's callback, which after every nested object
// scans all its siblings (quadratic in a file of many records).
class Builder final : public nlohmann::json_sax<Json> {
public:
    explicit Builder(const RepeatIsFatal& repeat_is_fatal) : repeat_is_fatal_(repeat_is_fatal) {}

    bool null() override { return put(nullptr); }
    bool boolean(bool value) override { return put(value); }
    bool number_integer(number_integer_t value) override { return put(value); }
    bool number_unsigned(number_unsigned_t value) override { return put(value); }
    bool number_float(number_float_t value, const string_t&) override { return put(value); }
    bool string(string_t& value) override { return put(std::move(value)); }
    bool binary(binary_t& value) override { return put(Json::binary(std::move(value))); }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& key) override {
        // A member is placed once its value is read, so a key found already repeats.
        // The last value of a repeated key is kept; some repeats spoil the file.
        if (open_.back()->contains(key) && repeat_is_fatal_(path_, key)) return false;
        key_ = std::move(key);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    Json take() { return std::move(root_); }

private:
    // Places a value where the parser is: the root, the next array element or the
    // member of the last key.
    template <class V>
    Json* place(V&& value) {
        if (open_.empty()) {
            root_ = Json(std::forward<V>(value));
            return &root_;
        }
        Json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(Json(std::forward<V>(value)));
            return &parent.back();
        }
        Json& member = parent[key_];
        member = Json(std::forward<V>(value));
        return &member;
    }
    template <class V>
    bool put(V&& value) {
        place(std::forward<V>(value));
        return true;
    }
    bool open(Json empty) {
        const bool in_object = !open_.empty() && open_.back()->is_object();
        if (!open_.empty()) path_.push_back(in_object ? key_ : "[]");
        Json* value = place(std::move(empty));
        open_.push_back(value);
        return true;
    }
    bool close() {
        open_.pop_back();
        if (!path_.empty()) path_.pop_back();
        return true;
    }

    const RepeatIsFatal& repeat_is_fatal_;
    Json root_;
    std::vector<Json*> open_;        // the containers around the current position
    std::vector<std::string> path_;  // where each open container sits, below the top one
    std::string key_;
};

}  // namespace

bool sax_parse(std::string_view text, nlohmann::json_sax<Json>& handler) {
    // A byte-order mark is not JSON (the parser would skip it silently).
    if (text.starts_with("\xEF\xBB\xBF")) return false;
    return Json::sax_parse(text.begin(), text.end(), &handler, Json::input_format_t::json, /*strict=*/true);
}

std::optional<Json> parse(std::string_view text, const RepeatIsFatal& repeat_is_fatal) {
    Builder builder(repeat_is_fatal);
    if (!sax_parse(text, builder)) return std::nullopt;
    return builder.take();
}

std::optional<std::string> read_text(const std::filesystem::path& path) {
    auto text = platform::read_file(path);
    if (!text || !is_valid_utf8(*text)) return std::nullopt;
    return std::move(text.value());
}

Status save_text(const std::filesystem::path& path, std::string_view text) {
    return platform::replace_file(path, text);
}

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The end of the string token that opens at `at`; npos when it is not closed.
std::size_t string_end(std::string_view text, std::size_t at) {
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\') ++i;
        else if (text[i] == '"')
            return i + 1;
        else if (text[i] == '\n')
            return std::string_view::npos;  // JSON strings hold no raw line break
    }
    return std::string_view::npos;
}

// The end of the value that starts at `at`: a string, a bracketed run (quotes
// respected) or a bare word; npos when the text ends first.
std::size_t value_end(std::string_view text, std::size_t at) {
    if (at >= text.size()) return std::string_view::npos;
    if (text[at] == '"') return string_end(text, at);
    if (text[at] == '{' || text[at] == '[') {
        int depth = 0;
        for (std::size_t i = at; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"') {
                i = string_end(text, i);
                if (i == std::string_view::npos) return i;
                --i;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return i + 1;
            }
        }
        return std::string_view::npos;
    }
    std::size_t i = at;
    while (i < text.size() && !is_space(text[i]) && text[i] != ',' && text[i] != '}' && text[i] != ']') ++i;
    return i;
}

// Past the next comma of this object, or at its closing brace; npos when neither comes.
std::size_t resync(std::string_view text, std::size_t at) {
    while (at < text.size()) {
        const char c = text[at];
        if (c == ',') return at + 1;
        if (c == '}') return at;
        const std::size_t end = value_end(text, at);
        if (end == std::string_view::npos) return end;
        at = std::max(end, at + 1);
    }
    return std::string_view::npos;
}

}  // namespace

std::vector<std::pair<std::string, std::string_view>> salvage_members(std::string_view text) {
    std::vector<std::pair<std::string, std::string_view>> members;
    std::size_t at = 0;
    const auto skip = [&](bool commas) {
        while (at < text.size() && (is_space(text[at]) || (commas && text[at] == ','))) ++at;
    };
    if (text.starts_with("\xEF\xBB\xBF")) at = 3;
    skip(false);
    if (at >= text.size() || text[at] != '{') return members;
    ++at;
    const auto never = [](KeyPath, const std::string&) { return false; };
    while (true) {
        skip(true);
        if (at >= text.size() || text[at] == '}') break;
        std::optional<std::string> key;
        if (text[at] == '"') {
            const std::size_t end = string_end(text, at);
            if (end == std::string_view::npos) break;
            if (auto parsed = parse(text.substr(at, end - at), never); parsed && parsed->is_string())
                key = parsed->get<std::string>();
            at = end;
            skip(false);
        }
        if (!key || at >= text.size() || text[at] != ':') {
            at = resync(text, at);
            if (at == std::string_view::npos) break;
            continue;
        }
        ++at;
        skip(false);
        const std::size_t end = value_end(text, at);
        if (end == std::string_view::npos) {
            // Cut off: an object or list gives what it holds so far, to be salvaged in turn.
            if (at < text.size() && (text[at] == '{' || text[at] == '['))
                members.emplace_back(std::move(*key), text.substr(at));
            break;
        }
        members.emplace_back(std::move(*key), text.substr(at, end - at));
        at = std::max(end, at + 1);
    }
    return members;
}

bool is_blank(std::string_view text) { return std::all_of(text.begin(), text.end(), is_space); }

namespace {

// The civil date of a day count since 1970-01-01.
std::string iso_date(std::int64_t seconds) {
    std::int64_t days = seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0);
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    const auto two = [](std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    return std::to_string(year) + "-" + two(month) + "-" + two(day);
}

}  // namespace

std::optional<std::filesystem::path> keep_unreadable(const std::filesystem::path& path, std::string_view bytes,
                                                     std::int64_t date_seconds) {
    const std::string stem = platform::path_to_utf8(path.stem()) + ".unreadable-" + iso_date(date_seconds);
    for (int n = 1; n <= 99; ++n) {
        const std::string name = n == 1 ? stem + ".json" : stem + "-" + std::to_string(n) + ".json";
        const auto copy = path.parent_path() / platform::path_from_utf8(name);
        if (platform::path_exists(copy)) {
            // The same damage kept already (a start that could not save since).
            if (const auto there = platform::read_file(copy); there && *there == bytes) return copy;
            continue;
        }
        if (platform::write_file_synced(copy, bytes)) return copy;
        return std::nullopt;
    }
    return std::nullopt;
}

void remove_stale_temporaries(const std::filesystem::path& folder) {
    constexpr std::string_view kEnding = ".json.tmp";
    const auto entries = platform::list_dir(folder);
    if (!entries) return;
    for (const platform::DirEntry& entry : *entries) {
        if (entry.is_dir) continue;
        std::string name = platform::path_to_utf8(entry.path.filename());
        if (!name.ends_with(kEnding)) continue;
        name.resize(name.size() - kEnding.size());
        const std::size_t dot = name.rfind('.');
        if (dot == std::string::npos || dot + 1 == name.size()) continue;
        const std::string_view digits = std::string_view(name).substr(dot + 1);
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            digits.size() > 9)
            continue;
        const long pid = std::stol(std::string(digits));
        if (pid == platform::process_id() || platform::process_alive(pid)) continue;
        std::error_code ec;
        std::filesystem::remove(entry.path, ec);
    }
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

bool take(Scalar& scalar, bool& out) {
    if (scalar.kind != Scalar::Kind::Boolean) return false;
    out = scalar.boolean;
    return true;
}

bool take(Scalar& scalar, std::string& out) {
    if (scalar.kind != Scalar::Kind::String) return false;
    out = std::move(*scalar.text);
    return true;
}

bool take(Scalar& scalar, std::int64_t& out) {
    if (scalar.kind == Scalar::Kind::Unsigned) {
        if (scalar.unsigned_integer > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return false;
        out = static_cast<std::int64_t>(scalar.unsigned_integer);
        return true;
    }
    if (scalar.kind != Scalar::Kind::Integer) return false;
    out = scalar.integer;
    return true;
}

bool take(Scalar& scalar, std::uint32_t& out) {
    std::int64_t value = 0;
    if (!take(scalar, value) || value < 0 || value > std::numeric_limits<std::uint32_t>::max()) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

void append_string(std::string& out, std::string_view text) {
    // The writer's own rules decide what it does with bytes that are not UTF-8.
    if (!is_valid_utf8(text)) {
        out += dump(OrderedJson(std::string(text)), false);
        return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out += kHex[(c >> 4) & 0xf];
                    out += kHex[c & 0xf];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

std::string dump(const OrderedJson& value, bool pretty) {
    return value.dump(pretty ? 2 : -1, ' ', false, OrderedJson::error_handler_t::replace);
}

}  // namespace ov::json_file
