/*
 * Hashes the named files one after another and writes a line for each success; a failure is
 * reported, turns the return value false and does not stop the loop.
 */
#include "curvehashsum/hash_files.h"

#include "curvehashsum/diagnostics.h"
#include "curvehashsum/file_digest.h"
#include "curvehashsum/line_format.h"
#include "curvehashsum/output.h"

namespace curvehashsum {

bool hashFiles(const Options& options, unsigned threads) {
    // Shared by all files, so its read buffers are reused.
    FileDigester digester(threads);
    const DigestLineStyle style{.tag = options.tag, .binary = options.binary, .zero = options.zero};
    bool allRead = true;
    for (const std::string& name : options.files) {
        Digest digest;
        if (const int error = digester.digestFile(name, options.digestBits, digest)) {
            reportError(name, error);
            allRead = false;
            continue;
        }
        writeOutputLine(formatDigestLine(digest, name, style));
    }
    return allRead;
}

}  // namespace curvehashsum
