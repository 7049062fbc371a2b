#pragma once
// English/Spanish texts of the interface. Every text is written in English in
// the code and passed through `tr` when it is shown; placeholders such as
// {name} are filled afterwards with `fill`.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "store/settings.h"

namespace ov {

struct Translation {
    std::string_view english;  // the exact text the code passes to `tr`
    std::string_view spanish;
};

// True when `language` means Spanish; Auto follows the user's UI language.
bool resolve(Language language);

// The Spanish text of `key` in Spanish mode, otherwise `key` itself. The key
// must match byte for byte. Never allocates: the result views the table or `key`.
std::string_view tr(bool spanish, std::string_view key);

// A tool's exit status ("exit code: 7") or the system's error text ("No such file or
// directory") in the chosen language where the table knows it, else as it is.
std::string system_text(bool spanish, std::string_view text);

// Every pair, sorted by English key.
std::span<const Translation> translation_table();

// `text` with every "{name}" token replaced by its value; names are given
// without braces. Inserted values are not scanned for tokens again.
std::string fill(std::string_view text, std::initializer_list<std::pair<std::string_view, std::string_view>> values);
std::string fill(std::string_view text, std::span<const std::pair<std::string_view, std::string_view>> values);

}  // namespace ov
