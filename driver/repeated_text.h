// Absorbing one 64-byte text repeated many times, on several threads.
#pragma once

#include <cstdint>
#include <functional>

#include "hash/hash_interface.h"

namespace kat {

class ThreadBudget;

// Bytes of the text that each repetition contributes.
inline constexpr int repeatedTextBytes = 64;

// Called with the repetitions absorbed so far and the total.
using RepeatProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Appends `repeat` copies of text[0, 64) to `state` (a state just
// initialised, or one that has absorbed whole blocks only), exactly as
// `repeat` calls Update(state, text, 512) would. The copies go in chunks of
// whole blocks (a block is 16, 24 or 32 bytes, so a chunk holds a multiple
// of lcm(64, block) / 64 repetitions and every chunk holds the same bytes),
// each chunk through UpdateParallel on `threads` threads. `progress`, when
// set, hears after every chunk. `chunkRepetitions` of 0 sizes the chunks
// from the thread count; tests pass small values to cross many chunk
// boundaries. With a `budget`, each chunk runs on the threads it has
// available at that moment instead (at most `threads`, which sizes the
// chunks). Returns the first code other than SUCCESS, or SUCCESS.
curvehash::HashReturn updateRepeatedText(curvehash::HashState* state, const unsigned char* text,
                                         std::uint64_t repeat, unsigned threads, const RepeatProgress& progress = {},
                                         std::uint64_t chunkRepetitions = 0, const ThreadBudget* budget = nullptr);

}  // namespace kat
