#pragma once
// The catalog reader's messages ("app 2 (\"finch\"): key \"name\" must be a string, not an
// integer (line 9, column 8)") in the chosen language. They are composed from a small set of
// phrases, so they are translated phrase by phrase; quoted names are kept as written.

#include <string>
#include <string_view>

namespace ov {

std::string reader_text(bool spanish, std::string_view message);

}  // namespace ov
