// A one-line progress indicator for long generator runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "driver/kat_options.h"

namespace kat {

// Draws "<generator> <digest bits>: <percent>%" on the progress stream of
// the options, with a carriage return in front so that each drawing
// replaces the last. Nothing is drawn before the generator has worked for
// the options' delay, nor more often than their interval, nor at all when
// the stream is absent or, by default, not a terminal. clear() blanks a
// drawn line; callers clear before every console message, and the
// destructor clears too.
class Progress {
public:
    Progress(const KatOptions& options, const char* generator, int digestBits);
    ~Progress() { clear(); }

    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Reports `done` of `total` units of work (total > 0).
    void update(std::uint64_t done, std::uint64_t total) {
        if (stream_ != nullptr) {
            draw(done, total);
        }
    }

    void clear();

private:
    using Clock = std::chrono::steady_clock;

    void draw(std::uint64_t done, std::uint64_t total);

    std::FILE* stream_ = nullptr;
    const char* generator_;
    int digestBits_;
    Clock::time_point nextDraw_;
    Clock::duration interval_;
    int drawnLength_ = 0;
    int drawnPercent_ = -1;
};

}  // namespace kat
