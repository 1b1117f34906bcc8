// A fuzz input read front to back one byte at a time: zero past its end, so
// a short input reads as one padded with zeros.
#pragma once

#include <cstddef>
#include <cstdint>

namespace curvehash::fuzzing {

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t next = 0;

    bool empty() const { return next >= size; }
    std::uint8_t byte() { return next < size ? data[next++] : 0; }
};

}  // namespace curvehash::fuzzing
