#include "curvehashsum/hash_files.h"

#include <cstdio>

#include "curvehashsum/diagnostics.h"
#include "curvehashsum/line_format.h"
#include "curvehashsum/stream_digest.h"

namespace curvehash {

bool hashFiles(const Options& options) {
    StreamDigester digester;
    bool allRead = true;
    for (const std::string& name : options.files) {
        Digest digest;
        if (const int error = digester.digestFile(name, options.digestBits, digest)) {
            reportError(name, error);
            allRead = false;
            continue;
        }
        const std::string line = formatDigestLine(digest, name, options.tag);
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    return allRead;
}

}  // namespace curvehash
