// A result file that arrives whole or not at all.
#pragma once

#include <cstdio>

#include "driver/interrupt_cleanup.h"

namespace kat {

// Writes go to a new temporary file beside the result path; commit() puts
// it in place with one rename, which replaces whatever the result path
// names, a link included, without writing through it. Until then an
// earlier file of that name stays as it was. The temporary is created
// exclusively (never opened through an existing name or link) under a
// random name "<result path>.tmp<random>", with the permissions a new file
// gets, and is removed if the program is interrupted (interrupt_cleanup.h)
// or the holder goes without a commit.
class ResultFile {
public:
    ResultFile() = default;
    ~ResultFile() { discard(); }

    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    // Creates the temporary for `path`. False, with errno set, when it
    // cannot be created, `path` is too long, or a folder stands at `path`
    // (EISDIR: the rename could not replace it).
    bool create(const char* path);

    std::FILE* stream() const { return stream_; }

    // Closes the temporary and renames it to the result path. False, with
    // errno set, when a write, the close or the rename failed; the
    // temporary is then removed and the result path left alone. True for
    // nothing held.
    bool commit();

    // Closes and removes the temporary, if any.
    void discard();

private:
    std::FILE* stream_ = nullptr;
    int registration_ = -1;
    char path_[pathCapacity] = {};
    char temporaryPath_[pathCapacity] = {};
};

}  // namespace kat
