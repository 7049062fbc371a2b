#pragma once
// The machinery shared by settings.json and installed.json: strict parsing, typed
// reading of members, records described as tables of fields, and the safe save.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/fingerprint.h"
#include "platform/files.h"
#include "platform/result.h"
#include "store/loaded.h"

namespace ov::json_file {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// The keys that lead from the top of the text to an object; an array element adds "[]".
using KeyPath = std::span<const std::string>;
// Decides whether a key repeated inside one object spoils the whole text; otherwise
// the last value is kept.
using RepeatIsFatal = std::function<bool(KeyPath path, const std::string& key)>;

// Exactly one JSON value covering the whole text (white space may follow it).
std::optional<Json> parse(std::string_view text, const RepeatIsFatal& repeat_is_fatal);
// The same reading, handing each token to `handler` instead of building a value.
// False when the text is not one JSON value or the handler stopped.
bool sax_parse(std::string_view text, nlohmann::json_sax<Json>& handler);

// The whole file when it can be read and is valid UTF-8.
std::optional<std::string> read_text(const std::filesystem::path& path);

// The members of the object that `text` starts with, each key with the raw text of its
// value, found by quotes and brackets alone: a member that does not parse, a stray or
// missing comma or a cut-off end costs only the members it touches. Lets a damaged
// file give back what it still holds.
std::vector<std::pair<std::string, std::string_view>> salvage_members(std::string_view text);

// Reads the file and, when `strict` refuses it, takes what `salvage` finds in it.
template <class Record, class Strict, class Salvage>
Loaded<Record> load_file(const std::filesystem::path& path, Strict strict, Salvage salvage);

// Copies a damaged file's bytes to "<name>.unreadable-<YYYY-MM-DD>.json" beside it
// (numbered when that name is taken by other bytes); `date_seconds` gives the date.
// Absent when no copy could be written.
std::optional<std::filesystem::path> keep_unreadable(const std::filesystem::path& path, std::string_view bytes,
                                                     std::int64_t date_seconds);

// Creates the folder, writes the text to the sibling "<name>.<process id>.json.tmp",
// flushed to disk, and renames it over `path` (platform::replace_file).
Status save_text(const std::filesystem::path& path, std::string_view text);

// Removes the "<name>.<process id>.json.tmp" files in `folder` whose process no longer
// runs: what a save that was killed left behind.
void remove_stale_temporaries(const std::filesystem::path& folder);

// Pretty (two-space indent) or compact text, no final newline. Invalid UTF-8 in a
// string is replaced rather than thrown.
std::string dump(const OrderedJson& value, bool pretty);

// ---- Typed reading and writing --------------------------------------------------
// `read` fails (false) when the JSON type or range does not fit the C++ type.

// Enumerations are stored as their value names, in declaration order; a record's
// source file specialises this with `static constexpr std::string_view names[]`.
template <class E>
struct EnumText;

bool read(const Json& json, bool& out);
bool read(const Json& json, std::string& out);
bool read(const Json& json, std::int64_t& out);
bool read(const Json& json, std::uint32_t& out);
template <class E>
    requires std::is_enum_v<E>
bool read(const Json& json, E& out);
template <class T>
bool read(const Json& json, std::optional<T>& out);
template <class T>
bool read(const Json& json, std::vector<T>& out);
template <class T>
bool read(const Json& json, std::map<std::string, T>& out);

inline OrderedJson write(bool value) { return value; }
inline OrderedJson write(const std::string& value) { return value; }
inline OrderedJson write(std::int64_t value) { return value; }
inline OrderedJson write(std::uint32_t value) { return value; }
template <class E>
    requires std::is_enum_v<E> OrderedJson write(E value);
template <class T>
OrderedJson write(const std::optional<T>& value);
template <class T>
OrderedJson write(const std::vector<T>& value);
template <class T>
OrderedJson write(const std::map<std::string, T>& value);

template <class E>
    requires std::is_enum_v<E>
bool read(const Json& json, E& out) {
    if (!json.is_string()) return false;
    const auto& text = json.get_ref<const std::string&>();
    const auto& names = EnumText<E>::names;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (names[i] == text) {
            out = static_cast<E>(i);
            return true;
        }
    }
    return false;
}

template <class T>
bool read(const Json& json, std::optional<T>& out) {
    if (json.is_null()) {
        out.reset();
        return true;
    }
    T value{};
    if (!read(json, value)) return false;
    out = std::move(value);
    return true;
}

template <class T>
bool read(const Json& json, std::vector<T>& out) {
    if (!json.is_array()) return false;
    std::vector<T> items(json.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!read(json[i], items[i])) return false;
    }
    out = std::move(items);
    return true;
}

template <class T>
bool read(const Json& json, std::map<std::string, T>& out) {
    if (!json.is_object()) return false;
    std::map<std::string, T> entries;
    for (const auto& [key, value] : json.items()) {
        if (!read(value, entries[key])) return false;
    }
    out = std::move(entries);
    return true;
}

template <class E>
    requires std::is_enum_v<E> OrderedJson write(E value) {
        return std::string(EnumText<E>::names[static_cast<std::size_t>(value)]);
    }

template <class T>
OrderedJson write(const std::optional<T>& value) {
    return value ? write(*value) : OrderedJson(nullptr);
}

template <class T>
OrderedJson write(const std::vector<T>& value) {
    OrderedJson array = OrderedJson::array();
    for (const T& item : value) array.push_back(write(item));
    return array;
}

// Appends a member whose key `object` does not hold yet, without the linear search
// for it that the ordered object's own insertion makes.
inline void append_member(OrderedJson& object, std::string key, OrderedJson value) {
    auto& members = object.get_ref<OrderedJson::object_t&>();
    static_cast<OrderedJson::object_t::Container&>(members).emplace_back(std::move(key), std::move(value));
}

template <class T>
OrderedJson write(const std::map<std::string, T>& value) {
    OrderedJson object = OrderedJson::object();
    for (const auto& [key, item] : value) append_member(object, key, write(item));
    return object;
}

// ---- Records as tables of fields -------------------------------------------------

// Appends the compact JSON text of a value to `out`, the same text `dump` gives of
// `write(value)`; strings, integers and booleans without building a JSON value.
void append_string(std::string& out, std::string_view text);
inline void append(std::string& out, const std::string& value) { append_string(out, value); }
inline void append(std::string& out, std::int64_t value) { out += std::to_string(value); }
inline void append(std::string& out, bool value) { out += value ? "true" : "false"; }
template <class T>
void append(std::string& out, const T& value) {
    out += dump(write(value), false);
}

// ---- Scalars as a streaming reader meets them ---------------------------------
// `take` accepts exactly what `read` accepts of the same value; it never sees an
// array or an object, so fields holding those refuse every scalar.

struct Scalar {
    enum class Kind { Null, Boolean, Integer, Unsigned, Float, String };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::int64_t integer = 0;
    std::uint64_t unsigned_integer = 0;
    std::string* text = nullptr;  // moved from when taken
};

bool take(Scalar& scalar, bool& out);
bool take(Scalar& scalar, std::string& out);
bool take(Scalar& scalar, std::int64_t& out);
bool take(Scalar& scalar, std::uint32_t& out);
template <class T>
bool take(Scalar&, T&) {
    return false;
}
template <class E>
    requires std::is_enum_v<E>
bool take(Scalar& scalar, E& out) {
    if (scalar.kind != Scalar::Kind::String) return false;
    const auto& names = EnumText<E>::names;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (names[i] == *scalar.text) {
            out = static_cast<E>(i);
            return true;
        }
    }
    return false;
}
template <class T>
bool take(Scalar& scalar, std::optional<T>& out) {
    if (scalar.kind == Scalar::Kind::Null) {
        out.reset();
        return true;
    }
    T value{};
    if (!take(scalar, value)) return false;
    out = std::move(value);
    return true;
}

template <class Record>
struct Field {
    std::string_view key;
    bool (*read)(const Json& json, Record& record);
    OrderedJson (*write)(const Record& record);
    void (*append)(const Record& record, std::string& out);
    bool (*take)(Scalar& scalar, Record& record);
};

template <class>
struct MemberOf;
template <class Record, class T>
struct MemberOf<T Record::*> {
    using type = Record;
};

// The field stored under `key` in the member `Member`.
template <auto Member>
constexpr auto field(std::string_view key) {
    using Record = typename MemberOf<decltype(Member)>::type;
    return Field<Record>{
        key,
        [](const Json& json, Record& record) { return json_file::read(json, record.*Member); },
        [](const Record& record) { return json_file::write(record.*Member); },
        [](const Record& record, std::string& out) { json_file::append(out, record.*Member); },
        [](Scalar& scalar, Record& record) { return json_file::take(scalar, record.*Member); },
    };
}

template <class Record>
bool names_field(std::span<const Field<Record>> fields, std::string_view key) {
    for (const auto& field : fields) {
        if (field.key == key) return true;
    }
    return false;
}

// Reads the members of `object` into `record`, skipping keys that name no field.
// False when `object` is not an object or a field has the wrong type.
template <class Record>
bool read_fields(const Json& object, std::span<const Field<Record>> fields, Record& record) {
    if (!object.is_object()) return false;
    for (const auto& [key, value] : object.items()) {
        for (const auto& field : fields) {
            if (field.key == key) {
                if (!field.read(value, record)) return false;
                break;
            }
        }
    }
    return true;
}

// The fields of a damaged text that read on their own; the rest keep their values in `record`.
template <class Record>
void salvage_fields(std::string_view text, std::span<const Field<Record>> fields, Record& record) {
    const auto never = [](KeyPath, const std::string&) { return false; };
    for (const auto& [key, value] : salvage_members(text)) {
        for (const auto& field : fields) {
            if (field.key != key) continue;
            if (const auto json = parse(value, never)) (void)field.read(*json, record);
            break;
        }
    }
}

// Every field, in table order.
template <class Record>
OrderedJson write_fields(const Record& record, std::span<const Field<Record>> fields) {
    OrderedJson object = OrderedJson::object();
    for (const auto& field : fields) object[std::string(field.key)] = field.write(record);
    return object;
}

bool is_blank(std::string_view text);

template <class Record, class Strict, class Salvage>
Loaded<Record> load_file(const std::filesystem::path& path, Strict strict, Salvage salvage) {
    Loaded<Record> loaded;
    if (!platform::path_exists(path)) return loaded;
    auto bytes = platform::read_file(path);
    if (!bytes) {
        loaded.state = FileState::Unreadable;
        loaded.error = bytes.error();
        return loaded;
    }
    if (is_blank(*bytes)) return loaded;
    if (std::optional<Record> whole = strict(std::string_view(*bytes))) {
        loaded.value = std::move(*whole);
        loaded.state = FileState::Whole;
        loaded.text_id = fingerprint_of(*bytes);
        return loaded;
    }
    loaded.value = salvage(std::string_view(*bytes));
    loaded.state = FileState::Damaged;
    loaded.bytes = std::move(*bytes);
    return loaded;
}

}  // namespace ov::json_file
