#include "driver/interrupt_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace kat {

namespace {

// The handler may only read plain memory and call async-signal-safe
// functions, so the registered paths live in fixed places, each published
// by an atomic flag: a place is written while its flag is clear and read by
// the handler only while it is set.
constexpr int placeCount = 64;

struct Place {
    std::atomic<int> state{0};  // free, claimed (being written), live
    char path[pathCapacity];
};

enum : int { freePlace = 0, claimedPlace = 1, livePlace = 2 };

Place places[placeCount];

constexpr int handledSignals[] = {SIGHUP, SIGINT, SIGPIPE, SIGTERM};

extern "C" void removeTemporariesAndDie(int signal) {
    for (Place& place : places) {
        if (place.state.load(std::memory_order_acquire) == livePlace) {
            unlink(place.path);
        }
    }
    // The handler was installed with SA_RESETHAND and SA_NODEFER: the
    // default action is back and the signal is not blocked, so raising it
    // again ends the program here.
    raise(signal);
}

void installHandlers() {
    for (const int signal : handledSignals) {
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL ||
            (previous.sa_flags & SA_SIGINFO) != 0) {
            continue;  // ignored, or handled by someone else
        }
        struct sigaction action {};
        action.sa_handler = removeTemporariesAndDie;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace

int registerTemporary(const char* path) {
    static std::once_flag installed;
    std::call_once(installed, installHandlers);
    const std::size_t length = std::strlen(path);
    if (length >= pathCapacity) {
        return -1;
    }
    for (int i = 0; i < placeCount; ++i) {
        int expected = freePlace;
        if (places[i].state.compare_exchange_strong(expected, claimedPlace, std::memory_order_acquire)) {
            std::memcpy(places[i].path, path, length + 1);
            places[i].state.store(livePlace, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void forgetTemporary(int registration) {
    if (registration >= 0 && registration < placeCount) {
        places[registration].state.store(freePlace, std::memory_order_release);
    }
}

}  // namespace kat
