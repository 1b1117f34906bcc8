// Result codes of the KAT generators and of the whole run; the run's code
// is the programs' exit status.
#pragma once

namespace kat {

enum KatResult : int {
    katSuccess = 0,
    katFileError = 1,    // a file cannot be opened, or a write to the result file failed
    katHeaderError = 2,  // a header line is missing or unusable
    katDataError = 3,    // a data field is missing or unusable
    katHashError = 4     // Init, Update or Final failed
};

}  // namespace kat
