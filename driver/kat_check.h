// Checking KAT result files: every digest recomputed and compared.
//
// A result file holds one kind of vector, told by its first entry:
//   "Len = ", "Msg = ", "MD = "       short or long messages: the digest of
//                                     the first Len bits of Msg;
//   "Repeat = ", "Text = ", "MD = "   the 64-character text repeated;
//   "Seed = ", then "j = ", "MD = "   the Monte Carlo chain from the seed,
//                                     one checkpoint every 1000 hashes; after
//                                     a wrong checkpoint the next one is
//                                     tried both on the right chain and on
//                                     the chain going on from the file's
//                                     digest, so one wrong link marks only
//                                     itself.
// The digest length is that of the first MD value (28, 32, 48 or 64 bytes);
// every other MD must have the same. Hexadecimal may be in either case.
//
// Report, on `report`, in the way of checksum programs:
//   NAME:LINE: Len = 24: expected <computed>, found <file's>
//                                     a wrong vector (LINE is its MD line;
//                                     "Repeat = n" or "j = n" for the others)
//   NAME:LINE: malformed: <reason>    a vector cut short or unreadable, or a
//                                     file without vectors; checking that
//                                     file stops there
//   NAME: OK (N vectors)  or  NAME: FAILED (M of N vectors)
// With `quiet`, the OK lines are left out. A file that cannot be read is
// named on `errors`. The file is read once, a line at a time: memory does
// not grow with its length.
#pragma once

#include <cstdio>
#include <span>
#include <string>

#include "driver/width_tag.h"

namespace kat {

struct CheckOptions {
    bool quiet = false;
    unsigned threads = 1;  // for the repeated text
    std::FILE* report = stdout;
    std::FILE* errors = stderr;
    const char* program = programName;  // in front of messages on `errors`
};

// Checks one file; true when it was read and every vector in it is right.
bool checkKatFile(const std::string& path, const CheckOptions& options);

// Checks the files in turn: 0 when every one is right, otherwise 1.
int checkKatFiles(std::span<const std::string> paths, const CheckOptions& options);

}  // namespace kat
