/*
 * Turns catalog text in TOML into app records and answers questions about a finished record.
 * parse_catalog parses the text, wraps each table of the apps array in a Fields and hands it to
 * read_app, which reads plain values directly and goes through records for the nested features,
 * shots and releases. The readers share one error string and chain with &&, so the first failure
 * stops the read and comes back as an Error without a partial catalog. The AppEntry methods depend
 * on what was stored, including the order of the releases, and some return views or pointers into
 * the record.
 */
#include "catalog/catalog.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/unicode.h"

namespace ov {
namespace {

// The article is part of the text so that it fits right after "not": a string in place of a list
// reads "must be an array of strings, not a string".
std::string_view with_article(toml::node_type type) {
    switch (type) {
        case toml::node_type::string: return "a string";
        case toml::node_type::integer: return "an integer";
        case toml::node_type::floating_point: return "a float";
        case toml::node_type::boolean: return "a boolean";
        case toml::node_type::date: return "a date";
        case toml::node_type::time: return "a time";
        case toml::node_type::date_time: return "a date-time";
        case toml::node_type::array: return "an array";
        case toml::node_type::table: return "a table";
        case toml::node_type::none: break;
    }
    return "nothing";
}

// " (line L, column C)", or nothing when the node came from no source text.
std::string position(const toml::node& node) {
    const toml::source_position& begin = node.source().begin;
    if (begin.line == 0) return {};
    return " (line " + std::to_string(begin.line) + ", column " + std::to_string(begin.column) + ")";
}

// One table being read into a record. `where` names it in messages ("app 2 (\"finch\"), release 1");
// the first failure is kept in `error` and every later read is skipped by the && chains.
struct Fields {
    const toml::table& table;
    // A copy for each record, so the id that read_app appends shows up in that app's messages and
    // those of its nested records, but not in the next app's.
    std::string where;
    // Refers to the string owned by parse_catalog; nested Fields get the same one, so a failure at
    // any depth lands there.
    std::string& error;

    // Returns false so that a reader can report and leave in one statement, which also ends the &&
    // chain it is part of.
    bool fail(const toml::node& at, std::string_view what) {
        error = where + ": " + std::string(what) + position(at);
        return false;
    }

    bool wrong_type(std::string_view key, const toml::node& value, std::string_view wanted) {
        return fail(value, "key \"" + std::string(key) + "\" must be " + std::string(wanted) + ", not " +
                               std::string(with_article(value.type())));
    }

    bool missing(std::string_view key) { return fail(table, "missing required key \"" + std::string(key) + "\""); }

    // An absent optional key counts as success and leaves `out` alone, so the default set in the
    // struct survives. A required key must be present, but an empty string still passes.
    bool text(std::string_view key, std::string& out, bool required = false) {
        const toml::node* value = table.get(key);
        if (!value) return required ? missing(key) : true;
        if (!value->is_string()) return wrong_type(key, *value, "a string");
        out = value->as_string()->get();
        return true;
    }

    bool required_text(std::string_view key, std::string& out) { return text(key, out, true); }

    bool flag(std::string_view key, bool& out) {
        const toml::node* value = table.get(key);
        if (!value) return true;
        if (!value->is_boolean()) return wrong_type(key, *value, "a boolean");
        out = value->as_boolean()->get();
        return true;
    }

    // Accepts both 12 and 12.5, since TOML gives them different node types.
    bool number(std::string_view key, float& out) {
        const toml::node* value = table.get(key);
        if (!value) return true;
        if (const auto* i = value->as_integer()) {
            out = static_cast<float>(i->get());
        } else if (const auto* f = value->as_floating_point()) {
            // Out-of-range doubles do not convert to float; clamp finite ones, keep inf and nan.
            const double d = f->get();
            out = static_cast<float>(std::isfinite(d) ? std::clamp(d, -double{FLT_MAX}, double{FLT_MAX}) : d);
        } else {
            return wrong_type(key, *value, "a number");
        }
        return true;
    }

    bool texts(std::string_view key, std::vector<std::string>& out) {
        const toml::node* value = table.get(key);
        if (!value) return true;
        const toml::array* items = value->as_array();
        if (!items) return wrong_type(key, *value, "an array of strings");
        for (const toml::node& item : *items) {
            // Points at the offending item rather than the array, so the line and column lead to
            // the exact element.
            if (!item.is_string()) return wrong_type(key, item, "an array of strings");
            out.push_back(item.as_string()->get());
        }
        return true;
    }

    bool colour(std::string_view key, Rgb& out) {
        const toml::node* value = table.get(key);
        if (!value) return true;
        // Shared start of the messages below. For [197, 57] the full text ends in "must be three
        // integers from 0 to 255, not 2 values" plus the position.
        const std::string wanted = "key \"" + std::string(key) + "\" must be three integers from 0 to 255";
        const toml::array* items = value->as_array();
        if (!items) return fail(*value, wanted + ", not " + std::string(with_article(value->type())));
        if (items->size() != 3)
            return fail(*value, wanted + ", not " + std::to_string(items->size()) + " values");
        for (std::size_t i = 0; i < 3; ++i) {
            const toml::node& item = *items->get(i);
            const auto* component = item.as_integer();
            if (!component) return fail(item, wanted + ", not " + std::string(with_article(item.type())));
            // The check runs on the 64-bit value before the cast; without it 300 would wrap to 44
            // in a std::uint8_t.
            if (component->get() < 0 || component->get() > 255)
                return fail(item, wanted + ", not " + std::to_string(component->get()));
            out[i] = static_cast<std::uint8_t>(component->get());
        }
        return true;
    }

    // An array of tables, written inline or as [[apps.<key>]] blocks; `label` names one element.
    template <class T, class ReadOne>
    bool records(std::string_view key, std::string_view label, std::vector<T>& out, ReadOne read_one) {
        const toml::node* value = table.get(key);
        if (!value) return true;
        const toml::array* items = value->as_array();
        if (!items) return wrong_type(key, *value, "an array of tables");
        for (const toml::node& item : *items) {
            const toml::table* sub = item.as_table();
            if (!sub) return wrong_type(key, item, "an array of tables");
            // The number is taken before emplace_back adds the element, hence the + 1: with an
            // empty `out` the first release is "release 1". The parent's `where` comes first,
            // which builds up "app 2 (\"finch\"), release 1".
            Fields fields{*sub, where + ", " + std::string(label) + " " + std::to_string(out.size() + 1), error};
            // The element is filled in place, so read_one must not add to `out` itself: growth
            // could move the elements and leave its reference dangling. A failed element stays
            // behind half filled, and parse_catalog then drops the whole catalog.
            if (!read_one(fields, out.emplace_back())) return false;
        }
        return true;
    }
};

bool read_feature(Fields& f, Feature& out) { return f.required_text("title", out.title) && f.text("text", out.text); }

bool read_shot(Fields& f, Shot& out) { return f.required_text("caption", out.caption); }

bool read_release(Fields& f, Release& out) {
    // Keys are read in this order, so with several mistakes in one release only the first in the
    // chain is reported. Only version is required.
    const bool ok = f.required_text("version", out.version) && f.text("date", out.date) &&
                    f.number("size_mb", out.size_mb) && f.texts("notes", out.notes) &&
                    f.flag("prerelease", out.prerelease) && f.text("download_url", out.download_url) &&
                    f.text("sha256", out.sha256);
    // Digests are compared in lower case.
    std::transform(out.sha256.begin(), out.sha256.end(), out.sha256.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return ok;
}

bool read_app(Fields& f, AppEntry& out) {
    // Read before anything else so that later messages can name the app by its id; a failure here
    // can give only its number.
    if (!f.required_text("id", out.id)) return false;
    f.where += " (\"" + out.id + "\")";
    // Nested lists come last, after `where` has gained the id, because records copies `where` into
    // each element's Fields.
    return f.required_text("name", out.name) && f.text("tagline", out.tagline) &&
           f.text("headline", out.headline) && f.text("about", out.about) && f.colour("color", out.color) &&
           f.colour("ink_light", out.ink_light) && f.colour("ink_dark", out.ink_dark) &&
           f.text("kind", out.kind) && f.text("publisher", out.publisher) && f.text("website", out.website) &&
           f.text("platforms", out.platforms) && f.text("program", out.program) &&
           f.texts("program_args", out.program_args) && f.flag("coming_soon", out.coming_soon) &&
           f.text("glyph", out.glyph) && f.records("features", "feature", out.features, read_feature) &&
           f.records("shots", "shot", out.shots, read_shot) &&
           f.records("releases", "release", out.releases, read_release);
}

// Length in bytes of the UTF-8 sequence starting at `i`; a malformed one counts as one byte.
std::size_t code_point_length(std::string_view text, std::size_t i) {
    // The high bits of the lead byte give the length: 0xC3 & 0xE0 is 0xC0, so "É" (0xC3 0x89)
    // takes two bytes. A plain ASCII byte matches none of the tests and keeps one.
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t n = 1;
    if ((lead & 0xE0) == 0xC0) n = 2;
    else if ((lead & 0xF0) == 0xE0) n = 3;
    else if ((lead & 0xF8) == 0xF0) n = 4;
    // A sequence cut off by the end of the text counts as one byte, which also keeps the loop
    // below inside the text.
    if (i + n > text.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

}  // namespace

// Splits off a known prefix or suffix; the first rule that fits wins, and a name that fits none is
// all base with an empty accent. The views are good only while `name` lives unchanged.
std::pair<std::string_view, std::string_view> AppEntry::name_parts() const {
    const std::string_view n = name;
    constexpr std::string_view maker = "Orvane ";
    // The size must exceed the prefix, so a name made of the prefix alone is not split into a base
    // and an empty accent.
    if (n.starts_with(maker) && n.size() > maker.size()) return {n.substr(0, maker.size()), n.substr(maker.size())};
    // Needs at least one byte before the suffix, so the base is never empty here: "NoteOV" gives
    // "Note" and "OV", while "OV" alone stays whole. The next rule does the same with five
    // letters.
    if (n.size() >= 3 && n.ends_with("OV")) return {n.substr(0, n.size() - 2), n.substr(n.size() - 2)};
    if (n.size() >= 6 && n.ends_with("Forge")) return {n.substr(0, n.size() - 5), n.substr(n.size() - 5)};
    return {n, {}};
}

// Takes the first code point of the base and of the accent, or the first two of the base when
// there is no accent: "NoteOV" gives "NO", "Finch" gives "FI" and "X" just "X". Cutting by code
// point keeps an accented letter from being split in the middle.
std::string AppEntry::initials() const {
    const auto [base, accent] = name_parts();
    if (base.empty()) return {};
    const std::size_t first = code_point_length(base, 0);
    std::string_view second;
    if (!accent.empty()) {
        second = accent.substr(0, code_point_length(accent, 0));
    } else if (first < base.size()) {
        second = base.substr(first, code_point_length(base, first));
    }
    return to_upper(std::string(base.substr(0, first)) + std::string(second));
}

// Goes by the order in the catalog and compares neither dates nor versions, so the newest release
// has to be listed first. Null when there are no releases, or only pre-releases and those are not
// wanted. The pointer goes stale once `releases` changes.
const Release* AppEntry::latest(bool prereleases) const {
    const auto it = std::find_if(releases.begin(), releases.end(),
                                 [&](const Release& r) { return prereleases || !r.prerelease; });
    return it == releases.end() ? nullptr : &*it;
}

// Plain text comparison: "1.0" does not find "1.0.0". Null when nothing matches, and the pointer
// lasts only as long as `releases` stays unchanged.
const Release* AppEntry::release(std::string_view version) const {
    const auto it =
        std::find_if(releases.begin(), releases.end(), [&](const Release& r) { return r.version == version; });
    return it == releases.end() ? nullptr : &*it;
}

Result<Catalog> parse_catalog(std::string_view text) {
    toml::parse_result parsed = toml::parse(text);
    // Syntax errors are reported here by the TOML reader; the checks further down deal with
    // well-formed TOML of the wrong shape.
    if (!parsed) {
        const toml::parse_error& e = parsed.error();
        return Error{std::string(e.description()) + " (line " + std::to_string(e.source().begin.line) +
                     ", column " + std::to_string(e.source().begin.column) + ")"};
    }
    const toml::table& root = parsed.table();
    Catalog catalog;
    const toml::node* apps = root.get("apps");
    // A text without apps, even an empty one, is a valid catalog with no entries.
    if (!apps) return catalog;
    const toml::array* items = apps->as_array();
    if (!items) {
        return Error{"key \"apps\" must be an array of tables, not " + std::string(with_article(apps->type())) +
                     position(*apps)};
    }
    // Declared outside the loop because each Fields holds a reference to it; it is filled only
    // when a read fails, and the loop returns at once then.
    std::string error;
    for (const toml::node& item : *items) {
        // Built before emplace_back, so the count is still that of the apps already read and the
        // first one is "app 1".
        const std::string where = "app " + std::to_string(catalog.apps.size() + 1);
        const toml::table* table = item.as_table();
        if (!table) {
            return Error{where + " must be a table, not " + std::string(with_article(item.type())) + position(item)};
        }
        Fields fields{*table, where, error};
        if (!read_app(fields, catalog.apps.emplace_back())) return Error{error};
    }
    return catalog;
}

}  // namespace ov
