// Ownership of one stdio stream.
#pragma once

#include <cstdio>

namespace kat {

// Holds a template or result stream for the time of one generator call.
// An owned stream is closed when the holder goes; a borrowed one (a test or
// fuzz seam) is left open, a borrowed result stream flushed. close() reports
// whether every write since the stream was opened reached its file, so a
// lost write is never taken for success.
class KatFile {
public:
    enum class Use { read, write };

    KatFile() = default;
    KatFile(std::FILE* stream, bool owned, Use use) : stream_(stream), owned_(owned), use_(use) {}
    ~KatFile() { close(); }

    KatFile(const KatFile&) = delete;
    KatFile& operator=(const KatFile&) = delete;

    // Closes what is held (unchecked) and takes `stream`.
    void reset(std::FILE* stream, bool owned, Use use) {
        close();
        stream_ = stream;
        owned_ = owned;
        use_ = use;
    }

    std::FILE* get() const { return stream_; }
    explicit operator bool() const { return stream_ != nullptr; }

    // Flushes the stream and closes it if owned. True when the stream shows
    // no write error and the flush and close succeeded; true for no stream.
    bool close() {
        if (stream_ == nullptr) {
            return true;
        }
        bool intact = std::ferror(stream_) == 0;
        if (owned_) {
            intact = std::fclose(stream_) == 0 && intact;
        } else if (use_ == Use::write) {
            intact = std::fflush(stream_) == 0 && std::ferror(stream_) == 0 && intact;
        }
        stream_ = nullptr;
        return intact;
    }

private:
    std::FILE* stream_ = nullptr;
    bool owned_ = false;
    Use use_ = Use::read;
};

}  // namespace kat
