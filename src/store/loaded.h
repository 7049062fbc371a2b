#pragma once
// What reading a record's file gave, and how the file read.

#include <cstdint>
#include <optional>
#include <string>

namespace ov {

enum class FileState {
    Missing,     // absent or blank: the defaults, nothing lost
    Whole,       // read as a whole
    Damaged,     // read in part: whatever reads on its own was taken
    Unreadable,  // the system refused to read it
};

template <class Record>
struct Loaded {
    Record value{};
    FileState state = FileState::Missing;
    std::string bytes;                     // the file as it was, when damaged
    std::optional<std::uint64_t> text_id;  // fingerprint_of the file's text, when read whole
    std::string error;                     // the system's text, when unreadable
};

}  // namespace ov
