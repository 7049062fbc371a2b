#pragma once
// A running 64-bit fingerprint of bytes, cheap enough to take of a whole frame:
// for telling whether a picture or what it is made from has changed. Not for
// security.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace ov {

class Fingerprint {
public:
    void add(const void* bytes, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(bytes);
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, p + i, 8);
            mix(word);
        }
        for (; i < size; ++i) mix(p[i]);
        mix(size);
    }
    template <class T>
        requires std::is_trivially_copyable_v<T>
    void add(const T& value) { add(&value, sizeof value); }
    std::uint64_t value() const { return h_; }

private:
    void mix(std::uint64_t word) {
        h_ = (h_ ^ word) * 1099511628211ull;
        h_ ^= h_ >> 29;
    }
    std::uint64_t h_ = 1469598103934665603ull;
};

inline std::uint64_t fingerprint_of(std::string_view text) {
    Fingerprint f;
    f.add(text.data(), text.size());
    return f.value();
}

}  // namespace ov
