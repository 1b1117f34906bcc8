// Removal of temporary result files when the program is interrupted.
//
// A result file is written under a temporary name and renamed into place at
// the end; if SIGHUP, SIGINT, SIGPIPE or SIGTERM ends the program first, the
// handler installed here removes every temporary file still registered and
// then lets the signal take its default action, so the program ends with
// the status the signal usually gives (130 for SIGINT, 143 for SIGTERM in a
// shell). Signals that were ignored when the first file was registered stay
// ignored. Safe to use from several threads.
#pragma once

#include <cstddef>

namespace kat {

// The longest path, its terminating NUL included, that the KAT programs
// open, write or register.
inline constexpr std::size_t pathCapacity = 4096;

// Registers `path` (copied) for removal on interruption, installing the
// handlers on first use. Register a path before creating its file, so that
// no moment exists in which the file is there and unregistered. Returns a
// registration to pass to forgetTemporary, or -1 when all places are taken
// (the file is then not removed on interruption).
int registerTemporary(const char* path);

// Ends a registration: the file has been renamed or removed.
void forgetTemporary(int registration);

}  // namespace kat
