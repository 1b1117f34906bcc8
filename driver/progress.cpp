/*
 * Redraws one percentage line in place, holding back output by time and by unchanged percentage;
 * when the constructor turns the stream down, stream_ stays null, so update skips draw and clear
 * finds nothing to blank.
 */
#include "driver/progress.h"

#include <unistd.h>

namespace kat {

namespace {

std::chrono::steady_clock::duration seconds(double value) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(value));
}

}  // namespace

Progress::Progress(const KatOptions& options, const char* generator, int digestBits)
    : generator_(generator),
      digestBits_(digestBits),
      nextDraw_(Clock::now() + seconds(options.progressDelaySeconds)),
      interval_(seconds(options.progressIntervalSeconds)) {
    std::FILE* stream = options.progressStream;
    if (stream != nullptr && (!options.progressOnlyOnTerminal || isatty(fileno(stream)) == 1)) {
        stream_ = stream;
    }
}

void Progress::draw(std::uint64_t done, std::uint64_t total) {
    const Clock::time_point now = Clock::now();
    if (now < nextDraw_ || total == 0) {
        return;
    }
    // Set before the percentage is compared, so an unchanged value also waits a full interval.
    nextDraw_ = now + interval_;
    const int percent = static_cast<int>(done >= total ? 100 : done * 100 / total);
    if (percent == drawnPercent_) {
        return;
    }
    drawnPercent_ = percent;
    const int length = std::fprintf(stream_, "\r%s %d: %d%%", generator_, digestBits_, percent);
    // The count includes the carriage return, hence the 1; the longest line is kept so that clear
    // blanks every column drawn.
    if (length > 0 && length - 1 > drawnLength_) {
        drawnLength_ = length - 1;
    }
    std::fflush(stream_);
}

void Progress::clear() {
    if (drawnLength_ > 0) {
        std::fprintf(stream_, "\r%*s\r", drawnLength_, "");
        std::fflush(stream_);
        drawnLength_ = 0;
        // No percentage equals -1, so the next draw writes the line again even at the same value.
        drawnPercent_ = -1;
    }
}

}  // namespace kat
