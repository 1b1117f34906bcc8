// The width tag of this build, placed in every result-file name
// ("ShortMsgKAT_224.64.txt"): kattool64 and kattool32 write the same files
// under different names.
#pragma once

#include "hash/hash_interface.h"

namespace kat {

inline constexpr const char* widthTag = curvehash::wordBits == 64 ? "64." : "32.";

// The program of this build, naming itself in front of reasons on standard
// error.
inline constexpr const char* programName = curvehash::wordBits == 64 ? "kattool64" : "kattool32";

}  // namespace kat
