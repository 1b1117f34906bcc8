// The stages that every generator shares: opening its template and result
// file, the header copy, console messages, reasons, and the checked finish
// that puts the result file in place.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "driver/kat_file.h"
#include "driver/kat_options.h"
#include "driver/kat_result.h"
#include "driver/progress.h"
#include "driver/result_file.h"

namespace kat {

// Opens the template `name` in the options' folder for reading; nullptr,
// with errno set, when it cannot be opened or is a folder, which fopen
// would accept but no read can use.
std::FILE* openTemplate(const KatOptions& options, const char* name);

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

// One generator call. The result file is written under a temporary name
// and put in place when the generator ends, by finish() or fail(), whatever
// the result, unless a write to it failed: then it is removed and an
// earlier file of the result name stays as it was.
class GeneratorRun {
public:
    GeneratorRun(const GeneratorTexts& texts, int digestBits, const KatOptions& options);

    // Opens both streams and copies the header. Returns katSuccess, or the
    // result code after printing its message (and the reason, if any).
    KatResult start();

    std::FILE* templateStream() const { return template_.get(); }
    std::FILE* resultStream() const { return result_ ? result_.get() : ownedResult_.stream(); }

    // Size of the template in bytes, or 0 when it cannot be told.
    std::uint64_t templateSize() const { return templateSize_; }

    Progress& progress() { return progress_; }

    // Ends the generator with `code`: puts the result file in place
    // (removes it for katFileError), prints the console message (clearing
    // the progress line first) and any recorded reasons, and returns
    // `code`.
    KatResult fail(KatResult code, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Gives the reason of the failure that the next fail() reports: it
    // prints "<program>: <template name>: <reason>" on the reasons stream
    // behind its console message.
    void explain(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Checks the result stream after a complete unit of output. Returns
    // true while no write has failed; otherwise prints
    // "Couldn't write <name>" with its reason and returns false (the
    // generator then returns katFileError).
    bool writesIntact();

    // Closes both streams and puts the result file in place; on a lost
    // write returns katFileError with its message, otherwise prints the
    // "finished" message and returns katSuccess.
    KatResult finish();

private:
    KatResult end(KatResult code, const char* format, va_list arguments);
    // Records `error` (an errno value, 0 when unknown) as the reason of a
    // failure of the result file or the template.
    void explainError(bool resultFile, int error);
    // Puts the result file in place or, for a borrowed stream, checks it;
    // false, with the reason recorded, after a lost write.
    bool closeResult();

    const GeneratorTexts& texts_;
    int digestBits_;
    const KatOptions& options_;
    std::FILE* console_;
    std::FILE* reasons_;
    Progress progress_;
    KatFile template_;
    KatFile result_;         // a borrowed result stream
    ResultFile ownedResult_; // or the result file this run creates
    std::uint64_t templateSize_ = 0;
    // Wide enough for any int as digest length; the longest name the
    // programs produce has 30 characters.
    char resultName_[48] = {};
    // Reasons recorded for the next console message: of the template (or
    // the data), and of the result file.
    char templateReason_[160] = {};
    char resultReason_[160] = {};
};

}  // namespace kat
