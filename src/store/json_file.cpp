#include "store/json_file.h"

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/unicode.h"
#include "platform/platform.h"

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
    std::vector<Json*> open_;  // the containers around the current position
    std::vector<std::string> path_;  // where each open container sits, below the top one
    std::string key_;
};

}  // namespace

std::optional<Json> parse(std::string_view text, const RepeatIsFatal& repeat_is_fatal) {
    // A byte-order mark is not JSON (the parser would skip it silently).
    if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
    Builder builder(repeat_is_fatal);
    if (!Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, /*strict=*/true))
        return std::nullopt;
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
