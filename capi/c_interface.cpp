// The C interface over Init / Update / Final / Hash, the partial states and
// the multi-thread calls of the 64-bit build.
//
// A curvehash_state holds a StateFrame at its start: a phase tag and the
// C++ HashState. The tag lets every call refuse a state that was never
// initialised, is spent, or was abandoned after a failure, instead of
// running on whatever its bytes hold, and keeps a range's state (finished
// by curvehash_partial_final) apart from a whole message's (curvehash_final).
#include <cstdint>
#include <new>
#include <string_view>
#include <type_traits>

#include "curvehash.h"
#include "hash/hash_interface.h"
#include "capi/partial_bytes.h"
#include "hash/parallel.h"
#include "hash/partial.h"
#include "hash/setup_check.h"

namespace curvehash {
namespace {

enum class Phase : std::uint64_t {
    absorbing = 0x61a3c5e7'1b2d4f69,  // a whole message (or its tail), taking input
    ranging = 0x3c7e91b5'd28a064f,    // one block-aligned range, taking input
    refusing = 0x9e5c3a18'f6d4b207,   // spent, failed or given a bad length
};

struct StateFrame {
    Phase phase;
    HashState hash;
};

static_assert(sizeof(curvehash_state) == CURVEHASH_STATE_BYTES && alignof(curvehash_state) == CURVEHASH_STATE_ALIGN,
              "curvehash_state must keep the size and alignment include/curvehash.h promises");
static_assert(sizeof(StateFrame) <= sizeof(curvehash_state),
              "HashState has outgrown curvehash_state: shrink it, or raise CURVEHASH_STATE_BYTES in "
              "include/curvehash.h, which changes the library's ABI (raise the project's major version, "
              "and with it the SONAME)");
static_assert(alignof(StateFrame) <= alignof(curvehash_state),
              "HashState needs a stricter alignment than curvehash_state offers (CURVEHASH_STATE_ALIGN in "
              "include/curvehash.h); prefer unaligned access inside HashState, since raising it changes the "
              "library's ABI and stops malloc'd states from working");
static_assert(std::is_trivially_copyable_v<StateFrame>,
              "C callers copy a curvehash_state with memcpy, so HashState must stay trivially copyable "
              "(and must not point into itself)");

static_assert(CURVEHASH_VERSION_MAJOR == CURVEHASH_PROJECT_VERSION_MAJOR &&
                  CURVEHASH_VERSION_MINOR == CURVEHASH_PROJECT_VERSION_MINOR &&
                  CURVEHASH_VERSION_PATCH == CURVEHASH_PROJECT_VERSION_PATCH &&
                  std::string_view(CURVEHASH_VERSION_STRING) == CURVEHASH_PROJECT_VERSION,
              "the CURVEHASH_VERSION_* lines of include/curvehash.h must give the version of project() in "
              "CMakeLists.txt");

static_assert(CURVEHASH_OK == SUCCESS && CURVEHASH_FAIL == FAIL && CURVEHASH_BAD_LENGTH == BAD_HASHLEN);

// The largest byte count whose bit count Update can take in one call.
constexpr std::size_t maxBytesPerCall = UINT64_MAX / 8;

StateFrame* frameOf(curvehash_state* state) {
    return std::launder(reinterpret_cast<StateFrame*>(state->opaque));
}

// The frame of a state that may take input, or nullptr.
StateFrame* absorbingFrame(curvehash_state* state) {
    if (state == nullptr) return nullptr;
    StateFrame* frame = frameOf(state);
    return frame->phase == Phase::absorbing || frame->phase == Phase::ranging ? frame : nullptr;
}

// The frame of a state that may take input and be finished in `phase`, or
// nullptr; a state taking input in the other phase is retired.
StateFrame* finishingFrame(curvehash_state* state, Phase phase) {
    StateFrame* frame = absorbingFrame(state);
    if (frame == nullptr) return nullptr;
    const bool ready = frame->phase == phase;
    frame->phase = Phase::refusing;  // spent, whatever the finish says
    return ready ? frame : nullptr;
}

// A fresh frame at the start of `state`, refusing until it is set up. The
// hash state is left as it is: Init writes every part that is read later,
// and clearing all of it would cost more than a short message's hash.
StateFrame* newFrame(curvehash_state* state) {
    auto* frame = new (state->opaque) StateFrame;
    frame->phase = Phase::refusing;
    return frame;
}

// Pass a result on; anything but success retires the state.
int settle(StateFrame* frame, int result) {
    if (result != SUCCESS) frame->phase = Phase::refusing;
    return result;
}

int refuse(StateFrame* frame) { return settle(frame, FAIL); }

bool supportedLength(unsigned digestBits) {
    for (int bits : supportedDigestBits)
        if (static_cast<unsigned>(bits) == digestBits) return true;
    return false;
}

// Update (or UpdateParallel) over `bytes` whole bytes, in calls small
// enough for a 64-bit bit count.
template <typename Feed>
int updateBytes(curvehash_state* state, const void* data, std::size_t bytes, Feed feed) {
    StateFrame* frame = absorbingFrame(state);
    if (frame == nullptr) return FAIL;
    if (data == nullptr && bytes != 0) return refuse(frame);
    const auto* message = static_cast<const BitSequence*>(data);
    do {
        const std::size_t now = bytes < maxBytesPerCall ? bytes : maxBytesPerCall;
        if (const int result = feed(&frame->hash, message, DataLength{now} * 8); result != SUCCESS)
            return settle(frame, result);
        message += now;
        bytes -= now;
    } while (bytes != 0);
    return SUCCESS;
}

// A message of more bits than Hash can be told at once goes through a state.
// Out of line, so that only such a call pays for the 64 KiB on the stack.
[[gnu::noinline]] int hashInPieces(unsigned digestBits, const void* data, std::size_t bytes, void* digest) {
    curvehash_state state;
    if (const int result = curvehash_init(&state, digestBits); result != SUCCESS) return result;
    if (const int result = curvehash_update(&state, data, bytes); result != SUCCESS) return result;
    return curvehash_final(&state, digest);
}

template <typename OneShot>
int hashBytes(unsigned digestBits, const void* data, std::size_t bytes, void* digest, OneShot oneShot) {
    if (!supportedLength(digestBits)) return BAD_HASHLEN;
    if ((data == nullptr && bytes != 0) || digest == nullptr || hashSetupError() != nullptr) return FAIL;
    if (bytes > maxBytesPerCall) return hashInPieces(digestBits, data, bytes, digest);
    return oneShot(static_cast<int>(digestBits), static_cast<const BitSequence*>(data), DataLength{bytes} * 8,
                   static_cast<BitSequence*>(digest));
}

}  // namespace
}  // namespace curvehash

using namespace curvehash;

extern "C" {

const char* curvehash_version(void) { return CURVEHASH_PROJECT_VERSION; }

const char* curvehash_setup_error(void) { return hashSetupError(); }

int curvehash_init(curvehash_state* state, unsigned digest_bits) {
    if (state == nullptr || hashSetupError() != nullptr) return FAIL;
    StateFrame* frame = newFrame(state);
    if (!supportedLength(digest_bits)) return BAD_HASHLEN;
    if (const int result = Init(&frame->hash, static_cast<int>(digest_bits)); result != SUCCESS) return result;
    frame->phase = Phase::absorbing;
    return SUCCESS;
}

int curvehash_update(curvehash_state* state, const void* data, size_t bytes) {
    return updateBytes(state, data, bytes, [](HashState* hash, const BitSequence* message, DataLength bits) {
        return static_cast<int>(Update(hash, message, bits));
    });
}

int curvehash_update_parallel(curvehash_state* state, const void* data, size_t bytes, unsigned threads) {
    return updateBytes(state, data, bytes,
                       [threads](HashState* hash, const BitSequence* message, DataLength bits) {
                           return static_cast<int>(UpdateParallel(hash, message, bits, threads));
                       });
}

int curvehash_update_bits(curvehash_state* state, const void* data, uint64_t bits) {
    StateFrame* frame = absorbingFrame(state);
    if (frame == nullptr) return FAIL;
    if (data == nullptr && bits != 0) return refuse(frame);
    return settle(frame, Update(&frame->hash, static_cast<const BitSequence*>(data), bits));
}

int curvehash_final(curvehash_state* state, void* digest) {
    StateFrame* frame = finishingFrame(state, Phase::absorbing);
    if (frame == nullptr || digest == nullptr) return FAIL;
    return Final(&frame->hash, static_cast<BitSequence*>(digest));
}

int curvehash_partial_init(curvehash_state* state, unsigned digest_bits, uint64_t first_block) {
    if (state == nullptr || hashSetupError() != nullptr) return FAIL;
    StateFrame* frame = newFrame(state);
    if (!supportedLength(digest_bits)) return BAD_HASHLEN;
    if (const int result = InitPartial(&frame->hash, static_cast<int>(digest_bits), first_block); result != SUCCESS)
        return result;
    frame->phase = Phase::ranging;
    return SUCCESS;
}

int curvehash_partial_final(curvehash_state* state, curvehash_partial* partial) {
    StateFrame* frame = finishingFrame(state, Phase::ranging);
    if (frame == nullptr || partial == nullptr) return FAIL;
    PartialResult result;
    if (const int code = FinalPartial(&frame->hash, &result); code != SUCCESS) return code;
    partialToBytes(&result, partial);
    return SUCCESS;
}

int curvehash_partial_merge(curvehash_partial* into, const curvehash_partial* other) {
    if (into == nullptr || other == nullptr) return FAIL;
    PartialResult merged, added;
    if (!partialFromBytes(into, &merged) || !partialFromBytes(other, &added)) return FAIL;
    if (MergePartials(&merged, &added) != SUCCESS) return FAIL;
    partialToBytes(&merged, into);
    return SUCCESS;
}

int curvehash_partial_neutral(curvehash_partial* out, unsigned digest_bits) {
    if (out == nullptr) return FAIL;
    if (!supportedLength(digest_bits)) return BAD_HASHLEN;
    PartialResult neutral;
    if (const int result = NeutralPartial(&neutral, static_cast<int>(digest_bits)); result != SUCCESS) return result;
    partialToBytes(&neutral, out);
    return SUCCESS;
}

int curvehash_partial_info(const curvehash_partial* partial, unsigned* digest_bits, uint64_t block_count[2]) {
    PartialResult result;
    if (partial == nullptr || digest_bits == nullptr || block_count == nullptr || !partialFromBytes(partial, &result))
        return FAIL;
    *digest_bits = static_cast<unsigned>(result.digestBits);
    block_count[0] = result.blockCount[0];
    block_count[1] = result.blockCount[1];
    return SUCCESS;
}

int curvehash_resume(curvehash_state* state, const curvehash_partial* merged) {
    if (state == nullptr) return FAIL;
    StateFrame* frame = newFrame(state);
    PartialResult result;
    if (merged == nullptr || !partialFromBytes(merged, &result)) return FAIL;
    if (ResumeFromPartial(&frame->hash, &result) != SUCCESS) return FAIL;
    frame->phase = Phase::absorbing;
    return SUCCESS;
}

int curvehash_hash(unsigned digest_bits, const void* data, size_t bytes, void* digest) {
    return hashBytes(digest_bits, data, bytes, digest, [](int bits, const BitSequence* m, DataLength n, BitSequence* d) {
        return static_cast<int>(Hash(bits, m, n, d));
    });
}

int curvehash_hash_parallel(unsigned digest_bits, const void* data, size_t bytes, void* digest, unsigned threads) {
    return hashBytes(digest_bits, data, bytes, digest,
                     [threads](int bits, const BitSequence* m, DataLength n, BitSequence* d) {
                         return static_cast<int>(HashParallel(bits, m, n, d, threads));
                     });
}

}  // extern "C"
