/*
 * Takes one generator call from opening its files to its last console line. start() opens the
 * template, creates or borrows the result stream and copies the header; writesIntact() checks the
 * output between units, and finish() or fail() ends the call. Both endings meet in end(), which
 * settles the result file before it prints. Reasons wait in two buffers until end() prints and
 * empties them, so a reason has to be recorded before the fail() it belongs to.
 */
#include "driver/kat_run.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "driver/interrupt_cleanup.h"
#include "driver/kat_header.h"
#include "driver/width_tag.h"

namespace kat {

namespace {

// Joins the options' directory and a file name; nullptr when the path does
// not fit (errno ENAMETOOLONG).
const char* filePath(const KatOptions& options, const char* name, char (&path)[pathCapacity]) {
    if (options.directory == nullptr) {
        return name;
    }
    // snprintf returns the length the full path needs, so a value equal to the buffer size already
    // means a cut path: "out" and "ShortMsgKAT.txt" need 19 characters and thus 20 bytes.
    const int length = std::snprintf(path, sizeof path, "%s/%s", options.directory, name);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    return path;
}

}  // namespace

std::FILE* openTemplate(const KatOptions& options, const char* name) {
    char path[pathCapacity];
    const char* fullName = filePath(options, name, path);
    if (fullName == nullptr) {
        return nullptr;
    }
    std::FILE* stream = std::fopen(fullName, "r");
    struct stat status {};
    if (stream != nullptr && fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(stream);
        errno = EISDIR;
        return nullptr;
    }
    return stream;
}

namespace {

std::uint64_t streamSize(std::FILE* stream) {
    struct stat status {};
    const int descriptor = fileno(stream);
    if (descriptor < 0 || fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        return 0;
    }
    return static_cast<std::uint64_t>(status.st_size);
}

}  // namespace

// Both texts and options are kept as references, so they must outlive the run.
GeneratorRun::GeneratorRun(const GeneratorTexts& texts, int digestBits, const KatOptions& options)
    : texts_(texts),
      digestBits_(digestBits),
      options_(options),
      console_(options.console != nullptr ? options.console : stdout),
      reasons_(options.reasons != nullptr ? options.reasons : stderr),
      progress_(options, texts.generator, digestBits) {}

KatResult GeneratorRun::start() {
    if (options_.templateStream != nullptr) {
        template_.reset(options_.templateStream, false, KatFile::Use::read);
    } else {
        template_.reset(openTemplate(options_, texts_.templateName), true, KatFile::Use::read);
    }
    if (!template_) {
        explainError(false, errno);
        return fail(katFileError, "Couldn't open <%s> for read\n", texts_.templateName);
    }
    templateSize_ = streamSize(template_.get());

    // With 224 and the tag "64." the pattern "ShortMsgKAT_%d.%stxt" gives
    // "ShortMsgKAT_224.64.txt". The name must stand before any explainError(true, ...), which
    // quotes it.
    std::snprintf(resultName_, sizeof resultName_, texts_.resultPattern, digestBits_, widthTag);
    if (options_.resultStream != nullptr) {
        result_.reset(options_.resultStream, false, KatFile::Use::write);
    } else {
        char path[pathCapacity];
        const char* fullName = filePath(options_, resultName_, path);
        if (fullName == nullptr || !ownedResult_.create(fullName)) {
            explainError(true, errno);
            return fail(katFileError, "Couldn't open <%s> for write\n", resultName_);
        }
    }

    // Stays 0 when the marker itself is missing, so only a value that was found but is too long
    // gets a reason: 128 characters exceed the limit of 127.
    std::size_t overlongLength = 0;
    switch (copyHeader(template_.get(), resultStream(), resultName_, texts_.blankLineAfterHeader,
                       &overlongLength)) {
    case HeaderCopy::noAlgorithmName:
        if (overlongLength > 0) {
            explain("Algorithm Name value of %zu characters exceeds the limit of %d", overlongLength,
                    headerValueCapacity - 1);
        }
        return fail(katHeaderError, "%s", texts_.noAlgorithmName);
    case HeaderCopy::noPrincipalSubmitter:
        if (overlongLength > 0) {
            explain("Principal Submitter value of %zu characters exceeds the limit of %d", overlongLength,
                    headerValueCapacity - 1);
        }
        return fail(katHeaderError, "%s", texts_.noPrincipalSubmitter);
    case HeaderCopy::copied:
        break;
    }
    // The header goes out at once, so that a result file that cannot take
    // it (a full disk) stops the generator before any long work.
    std::fflush(resultStream());
    // On a lost write writesIntact() has already gone through fail(), so only the code is left to
    // return.
    return writesIntact() ? katSuccess : katFileError;
}

void GeneratorRun::explain(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // Leaves 48 of the 160 bytes for the template name and the separator; the text itself is cut
    // at 111 characters.
    char text[sizeof templateReason_ - 48];
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    std::snprintf(templateReason_, sizeof templateReason_, "%s: %s", texts_.templateName, text);
}

void GeneratorRun::explainError(bool resultFile, int error) {
    char* reason = resultFile ? resultReason_ : templateReason_;
    // One size serves both reason buffers, which therefore have to stay equally long.
    std::snprintf(reason, sizeof templateReason_, "%s: %s", resultFile ? resultName_ : texts_.templateName,
                  error != 0 ? std::strerror(error) : "write error");
}

bool GeneratorRun::closeResult() {
    if (result_) {
        // Cleared so that an errno left by an earlier call is not reported as the cause; if
        // close() sets none, the reason reads "write error".
        errno = 0;
        if (!result_.close()) {
            explainError(true, errno);
            return false;
        }
        return true;
    }
    if (!ownedResult_.commit()) {
        explainError(true, errno);
        return false;
    }
    return true;
}

KatResult GeneratorRun::fail(KatResult code, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const KatResult result = end(code, format, arguments);
    va_end(arguments);
    return result;
}

// Only katFileError drops the result file; a header or data error still puts the vectors written
// so far in place.
KatResult GeneratorRun::end(KatResult code, const char* format, va_list arguments) {
    // The result file is in place (or gone) before the message tells of it.
    if (code == katFileError) {
        ownedResult_.discard();
    } else {
        closeResult();
    }
    progress_.clear();
    std::vfprintf(console_, format, arguments);
    // Each line shows at once, also when standard output is a pipe.
    std::fflush(console_);
    for (char* reason : {templateReason_, resultReason_}) {
        if (reason[0] != '\0') {
            std::fprintf(reasons_, "%s: %s\n", programName, reason);
            reason[0] = '\0';
        }
    }
    std::fflush(reasons_);
    return code;
}

bool GeneratorRun::writesIntact() {
    // The error flag covers only what stdio has already tried to write; a loss among bytes still
    // buffered shows up at a later flush or close.
    if (std::ferror(resultStream()) == 0) {
        return true;
    }
    explainError(true, errno);
    fail(katFileError, "Couldn't write <%s>\n", resultName_);
    return false;
}

KatResult GeneratorRun::finish() {
    template_.close();
    if (!closeResult()) {
        return fail(katFileError, "Couldn't write <%s>\n", resultName_);
    }
    // end() calls closeResult() again on this path, so a second close must report no error, or a
    // reason line would follow the finished message.
    return fail(katSuccess, texts_.finished, digestBits_);
}

}  // namespace kat
