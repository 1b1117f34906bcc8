// Whether the hash can work as this process was started.
//
// The field arithmetic behind the hash is chosen at start-up, by default
// the fastest this processor runs; CURVEHASH_FIELD_PATH (portable,
// clmul128, clmul256, clmul512 or pmull) asks for one by name. A name that is
// unknown, or a path this build or processor cannot run, is refused rather
// than replaced: the programs report it and stop, the C interface fails its
// calls, the Python module fails to import.
#pragma once

namespace curvehash {

// nullptr when the hash is ready; otherwise one line (no newline) saying
// why it is not.
const char* hashSetupError();

}  // namespace curvehash
