#include "driver/kat_run.h"

#include <sys/stat.h>

#include <cstdarg>

#include "driver/kat_header.h"
#include "driver/width_tag.h"

namespace kat {

namespace {

// Joins the options' directory and a file name; nullptr when the path does
// not fit (the open then fails like any other).
const char* filePath(const KatOptions& options, const char* name, char (&path)[4096]) {
    if (options.directory == nullptr) {
        return name;
    }
    const int length = std::snprintf(path, sizeof path, "%s/%s", options.directory, name);
    return length > 0 && static_cast<std::size_t>(length) < sizeof path ? path : nullptr;
}

std::FILE* openFile(const KatOptions& options, const char* name, const char* mode) {
    char path[4096];
    const char* fullName = filePath(options, name, path);
    return fullName == nullptr ? nullptr : std::fopen(fullName, mode);
}

std::uint64_t streamSize(std::FILE* stream) {
    struct stat status {};
    const int descriptor = fileno(stream);
    if (descriptor < 0 || fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        return 0;
    }
    return static_cast<std::uint64_t>(status.st_size);
}

}  // namespace

GeneratorRun::GeneratorRun(const GeneratorTexts& texts, int digestBits, const KatOptions& options)
    : texts_(texts),
      digestBits_(digestBits),
      options_(options),
      console_(options.console != nullptr ? options.console : stdout),
      progress_(options, texts.generator, digestBits) {}

KatResult GeneratorRun::start() {
    if (options_.templateStream != nullptr) {
        template_.reset(options_.templateStream, false, KatFile::Use::read);
    } else {
        template_.reset(openFile(options_, texts_.templateName, "r"), true, KatFile::Use::read);
    }
    if (!template_) {
        return fail(katFileError, "Couldn't open <%s> for read\n", texts_.templateName);
    }
    templateSize_ = streamSize(template_.get());

    std::snprintf(resultName_, sizeof resultName_, texts_.resultPattern, digestBits_, widthTag);
    if (options_.resultStream != nullptr) {
        result_.reset(options_.resultStream, false, KatFile::Use::write);
    } else {
        result_.reset(openFile(options_, resultName_, "w"), true, KatFile::Use::write);
    }
    if (!result_) {
        return fail(katFileError, "Couldn't open <%s> for write\n", resultName_);
    }

    switch (copyHeader(template_.get(), result_.get(), resultName_, texts_.blankLineAfterHeader)) {
    case HeaderCopy::noAlgorithmName:
        return fail(katHeaderError, "%s", texts_.noAlgorithmName);
    case HeaderCopy::noPrincipalSubmitter:
        return fail(katHeaderError, "%s", texts_.noPrincipalSubmitter);
    case HeaderCopy::copied:
        break;
    }
    // The header goes out at once, so that a result file that cannot take
    // it (a full disk) stops the generator before any long work.
    std::fflush(result_.get());
    return writesIntact() ? katSuccess : katFileError;
}

KatResult GeneratorRun::fail(KatResult code, const char* format, ...) {
    progress_.clear();
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(console_, format, arguments);
    va_end(arguments);
    // Each line shows at once, also when standard output is a pipe.
    std::fflush(console_);
    return code;
}

bool GeneratorRun::writesIntact() {
    if (std::ferror(result_.get()) == 0) {
        return true;
    }
    fail(katFileError, "Couldn't write <%s>\n", resultName_);
    return false;
}

KatResult GeneratorRun::finish() {
    template_.close();
    if (!result_.close()) {
        return fail(katFileError, "Couldn't write <%s>\n", resultName_);
    }
    return fail(katSuccess, texts_.finished, digestBits_);
}

}  // namespace kat
