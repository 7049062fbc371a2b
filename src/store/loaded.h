#pragma once
// What reading a record's file gave, and how the file read.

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
    std::string bytes;  // the file as it was, when damaged
    std::string error;  // the system's text, when unreadable
};

}  // namespace ov
