// The stages that every generator shares: opening its template and result
// file, the header copy, console messages and the checked finish.
#pragma once

#include <cstdint>
#include <cstdio>

#include "driver/kat_file.h"
#include "driver/kat_options.h"
#include "driver/kat_result.h"
#include "driver/progress.h"

namespace kat {

// The texts that tell one generator from another.
struct GeneratorTexts {
    const char* generator;          // "genShortMsg"
    const char* templateName;       // "ShortMsgKAT.txt"
    const char* resultPattern;      // "ShortMsgKAT_%d.%stxt"
    const char* noAlgorithmName;    // header messages
    const char* noPrincipalSubmitter;
    bool blankLineAfterHeader;
    const char* finished;           // "finished ShortMsgKAT for <%d>\n"
};

class GeneratorRun {
public:
    GeneratorRun(const GeneratorTexts& texts, int digestBits, const KatOptions& options);

    // Opens both streams and copies the header. Returns katSuccess, or the
    // result code after printing its message.
    KatResult start();

    std::FILE* templateStream() const { return template_.get(); }
    std::FILE* resultStream() const { return result_.get(); }

    // Size of the template in bytes, or 0 when it cannot be told.
    std::uint64_t templateSize() const { return templateSize_; }

    Progress& progress() { return progress_; }

    // Prints a console message (clearing the progress line first) and
    // returns `code`.
    KatResult fail(KatResult code, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Checks the result stream after a complete unit of output. Returns
    // true while no write has failed; otherwise prints
    // "Couldn't write <name>" and returns false (the generator then
    // returns katFileError).
    bool writesIntact();

    // Closes both streams; on a lost write returns katFileError with its
    // message, otherwise prints the "finished" message and returns
    // katSuccess.
    KatResult finish();

private:
    const GeneratorTexts& texts_;
    int digestBits_;
    const KatOptions& options_;
    std::FILE* console_;
    Progress progress_;
    KatFile template_;
    KatFile result_;
    std::uint64_t templateSize_ = 0;
    // Wide enough for any int as digest length; the longest name the
    // programs produce has 30 characters.
    char resultName_[48] = {};
};

}  // namespace kat
