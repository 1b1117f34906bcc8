/*
 * Compares a result text with an expectation and stops at the first difference, which it returns
 * as a message; an empty string means none was found. The header part of the expectation comes
 * from expectHeader, which works from the template text and so runs before checkResultFile. That
 * function splits the result into lines, compares the name and header lines, then hands over to
 * one checker per result kind. All of them advance the same Lines cursor, so each starts where the
 * previous one stopped. Digests are recomputed with the curvehash functions and compared as text.
 */
#include "fuzz/result_file_check.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "hash/hash_interface.h"

namespace kat::fuzz {

namespace {

constexpr std::string_view algorithmMarker = "# Algorithm Name:";
constexpr std::string_view submitterMarker = "# Principal Submitter:";
// Measured on the raw rest of the line, before the cut at a NUL byte: 127 characters pass, 128 are
// refused even if a NUL would leave only a few to show.
constexpr std::size_t headerValueLimit = 127;

using Bytes = std::vector<unsigned char>;

// The value behind a marker found at `from` or later: the rest of its line.
// Returns false when the marker is missing or the value is too long.
bool headerValue(std::string_view text, std::string_view marker, std::size_t from, std::string& value,
                 std::size_t& end) {
    // The marker is found anywhere in the text, not just at the start of a line. If it is missing,
    // `end` and `value` keep what they held.
    const std::size_t at = text.find(marker, from);
    if (at == std::string_view::npos) return false;
    const std::size_t start = at + marker.size();
    // On a last line without a line end the search gives npos, which min turns into the text's
    // size.
    end = std::min(text.find_first_of("\r\n", start), text.size());
    if (end - start > headerValueLimit) return false;
    // Written with "%s": a NUL byte ends what the result file shows.
    const std::string_view raw = text.substr(start, end - start);
    value.assign(raw.substr(0, std::min(raw.find('\0'), raw.size())));
    return true;
}

bool isUpperHex(std::string_view digits) {
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// Expects digits that passed isUpperHex, since nibble takes anything above '9' for a letter. "3F"
// becomes 3 << 4 | 15 = 63. An odd last digit would be dropped, so callers check the length first.
Bytes fromHex(std::string_view digits) {
    Bytes bytes(digits.size() / 2);
    auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(nibble(digits[2 * i]) << 4 | nibble(digits[2 * i + 1]));
    return bytes;
}

std::string toHex(const unsigned char* bytes, std::size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (std::size_t i = 0; i < count; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    // No bytes at all still show as two digits, which happens for a digest length below 8 bits.
    return count == 0 ? "00" : hex;
}

// A decimal as "%d" writes it: optional minus, no leading zeros.
bool readPrintedInt(std::string_view digits, long long& value) {
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative) digits.remove_prefix(1);
    // Ten digits at most keep the value far inside long long, though it may exceed an int; the
    // caller checks the range.
    if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits.front() == '0')) return false;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    if (negative) value = -value;
    return true;
}

// Digest bytes a result line of this length shows.
std::size_t shownDigestBytes(int digestBits, std::size_t capacity) {
    // 224 gives 28 and 160 gives 20, whether or not the hash supports the length. A negative
    // length gives 0, and one beyond the buffer gives its capacity, so toHex never reads past the
    // digest.
    return static_cast<std::size_t>(std::clamp(digestBits / 8, 0, static_cast<int>(capacity)));
}

// Hash over an exactly sized copy; zeros when the digest length is refused.
std::string expectedDigestLine(int digestBits, const Bytes& message, curvehash::DataLength bits) {
    const std::size_t shown = shownDigestBytes(digestBits, 64);
    // With no spare bytes behind the message, an address checker can notice a hash that reads too
    // far. For an empty message the copy is skipped, as data() may then be null.
    std::unique_ptr<unsigned char[]> copy(new unsigned char[message.size()]);
    if (!message.empty()) std::memcpy(copy.get(), message.data(), message.size());
    unsigned char digest[64] = {};
    if (curvehash::Hash(digestBits, copy.get(), bits, digest) != curvehash::SUCCESS) std::memset(digest, 0, sizeof digest);
    return "MD = " + toHex(digest, shown);
}

// A cursor over the lines of a text, held as views, so the text must outlive it. The text must be
// empty or end in a newline: without one, end + 1 wraps to 0, nothing is removed and the loop
// never finishes.
class Lines {
public:
    explicit Lines(std::string_view text) {
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            lines_.push_back(text.substr(0, end));
            text.remove_prefix(end + 1);
        }
    }
    bool done() const { return next_ == lines_.size(); }
    std::size_t left() const { return lines_.size() - next_; }
    // Has no bounds check; callers test done() or left() first.
    std::string_view take() { return lines_[next_++]; }
    // After a take() this is the 1-based number of the line just taken, which is what fault
    // messages show.
    std::size_t number() const { return next_; }

private:
    std::vector<std::string_view> lines_;
    std::size_t next_ = 0;
};

std::string at(const Lines& lines, const std::string& what) {
    return "line " + std::to_string(lines.number()) + ": " + what;
}

bool startsWith(std::string_view line, std::string_view prefix, std::string_view& rest) {
    if (line.substr(0, prefix.size()) != prefix) return false;
    rest = line.substr(prefix.size());
    return true;
}

// The Len / Msg / MD lines of one message vector.
std::string checkMessageVector(const ResultExpectation& expected, const MessageVector& vector, Lines& lines) {
    // The limits are 256 and 4288 message bytes. The range check below also keeps a negative
    // length out of the conversion to size_t.
    const long long capacityBits = expected.kind == ResultKind::shortMessages ? 2048 : 34304;
    std::string_view rest;
    long long bitLength = 0;
    if (!startsWith(lines.take(), "Len = ", rest) || !readPrintedInt(rest, bitLength))
        return at(lines, "not a length line");
    if (bitLength < 0 || bitLength > capacityBits) return at(lines, "bit length out of range");
    // Rounds up to whole bytes: 5 bits take 1 byte, 17 bits take 3.
    const std::size_t byteCount = static_cast<std::size_t>((bitLength + 7) / 8);

    if (!startsWith(lines.take(), "Msg = ", rest) || !isUpperHex(rest) ||
        rest.size() != 2 * std::max<std::size_t>(byteCount, 1))
        return at(lines, "message line not 2n uppercase digits");
    Bytes message = fromHex(rest);
    if (byteCount == 0) {
        if (rest != "00") return at(lines, "empty message not shown as 00");
        // The "00" was decoded to one zero byte, which has to go before the comparison with the
        // template's empty message.
        message.clear();
    }
    if (bitLength != vector.bitLength) return at(lines, "bit length is not the template's");
    // The four-iterator form also compares the sizes. The cast matters where char is signed: byte
    // 0xFF would otherwise be compared with -1.
    if (!std::equal(message.begin(), message.end(), vector.bytes.begin(), vector.bytes.end(),
                    [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }))
        return at(lines, "message is not the template's");
    if (lines.take() != expectedDigestLine(expected.digestBits, message, static_cast<curvehash::DataLength>(bitLength)))
        return at(lines, "digest line is not the digest of the message shown");
    return {};
}

std::string checkMessageVectors(const ResultExpectation& expected, Lines& lines) {
    const bool blankBefore = expected.kind == ResultKind::shortMessages;
    for (const MessageVector& vector : expected.vectors) {
        // Covers every take() for this vector: three in checkMessageVector, plus the blank line
        // for short messages. Long messages have just the one blank line behind the header,
        // already taken by checkResultFile.
        if (lines.left() < (blankBefore ? 4u : 3u)) return at(lines, "fewer vectors than the template has");
        if (blankBefore && !lines.take().empty()) return at(lines, "vector not preceded by a blank line");
        if (std::string fault = checkMessageVector(expected, vector, lines); !fault.empty()) return fault;
    }
    return lines.done() ? "" : at(lines, "lines behind the last vector");
}

std::string checkExtremelyLong(const ResultExpectation& expected, Lines& lines) {
    if (expected.code != 0) return lines.done() ? "" : at(lines, "lines behind the header of a failed run");
    if (lines.left() != 3) return "not exactly one vector";
    if (lines.take() != "Repeat = " + std::to_string(expected.repeat)) return at(lines, "repeat line");
    const std::string shownText = expected.text.substr(0, std::min(expected.text.find('\0'), expected.text.size()));
    if (lines.take() != "Text = " + shownText) return at(lines, "text line");

    curvehash::HashState state;
    unsigned char digest[64] = {};
    std::unique_ptr<unsigned char[]> text(new unsigned char[64]);
    // Needs at least 64 bytes in expected.text. All 64 are hashed, including those behind a NUL
    // that the text line doesn't show.
    std::memcpy(text.get(), expected.text.data(), 64);
    if (curvehash::Init(&state, expected.digestBits) != curvehash::SUCCESS) return "a vector although Init refuses";
    // Each Update adds 512 bits, the whole 64-byte text, so a repeat count of 3 hashes 192 bytes.
    for (int i = 0; i < expected.repeat; ++i)
        if (curvehash::Update(&state, text.get(), 512) != curvehash::SUCCESS) return "a vector although Update fails";
    if (curvehash::Final(&state, digest) != curvehash::SUCCESS) return "a vector although Final fails";
    if (lines.take() != "MD = " + toHex(digest, shownDigestBytes(expected.digestBits, 64)))
        return at(lines, "digest line is not the digest of the repeated text");
    return {};
}

std::string checkMonteCarlo(const ResultExpectation& expected, Lines& lines) {
    if (expected.code != 0) return lines.done() ? "" : at(lines, "lines behind the header of a failed run");
    std::string_view rest;
    if (lines.done() || !startsWith(lines.take(), "Seed = ", rest) || rest.size() != 256 || !isUpperHex(rest))
        return at(lines, "seed line not 256 uppercase digits");
    if (rest != toHex(reinterpret_cast<const unsigned char*>(expected.seed.data()), expected.seed.size()))
        return at(lines, "seed is not the template's");

    // The chain, rebuilt: each message is the digest followed by the old
    // message without its last d bytes; a refused Hash leaves the seed
    // buffer as it was.
    Bytes seed = fromHex(rest);
    Bytes message = seed;
    // The capacity is the 128-byte seed buffer, which also receives the digests. For 224 bits d is
    // 28, so each step moves 100 old bytes back by 28 and puts the digest in front.
    const std::size_t d = shownDigestBytes(expected.digestBits, 128);
    std::unique_ptr<unsigned char[]> copy(new unsigned char[128]);
    for (int j = 0; j < expected.outer; ++j) {
        for (int i = 0; i < expected.inner; ++i) {
            std::memcpy(copy.get(), message.data(), 128);
            curvehash::Hash(expected.digestBits, copy.get(), 1024, seed.data());
            // Source and target overlap, hence memmove; it must run before the digest overwrites
            // the first d bytes.
            std::memmove(message.data() + d, message.data(), 128 - d);
            std::memcpy(message.data(), seed.data(), d);
        }
        // Only the last digest of each group is shown, and message and seed carry over into the
        // next group. With no groups the file ends at the seed line.
        if (lines.left() < 3) return at(lines, "fewer digest groups than the chain has");
        if (!lines.take().empty()) return at(lines, "group not preceded by a blank line");
        if (lines.take() != "j = " + std::to_string(j)) return at(lines, "group index line");
        if (lines.take() != "MD = " + toHex(seed.data(), d)) return at(lines, "digest line is not the chain's");
    }
    return lines.done() ? "" : at(lines, "lines behind the last group");
}

}  // namespace

ExpectedHeader expectHeader(std::string_view templateText) {
    ExpectedHeader header;
    std::size_t end = 0;
    if (!headerValue(templateText, algorithmMarker, 0, header.algorithmName, end)) {
        header.outcome = ExpectedHeader::noAlgorithmName;
        return header;
    }
    // The search starts behind the algorithm value, so an earlier submitter marker doesn't count.
    // `end` can be both start and output because `from` is a copy. On failure algorithmName stays
    // set, as checkResultFile still compares that line.
    if (!headerValue(templateText, submitterMarker, end, header.principalSubmitter, end)) {
        header.outcome = ExpectedHeader::noPrincipalSubmitter;
        return header;
    }
    header.end = end;
    return header;
}

std::string checkResultFile(const ResultExpectation& expected, std::string_view result) {
    // Must come before Lines is built, which relies on the final newline. An empty result passes
    // here and fails at the name line.
    if (!result.empty() && result.back() != '\n') return "the last line is incomplete";
    if (result.find('\r') != std::string_view::npos) return "a carriage return in the result file";
    Lines lines(result);

    if (lines.done() || lines.take() != "# " + expected.resultName) return "name line";
    const ExpectedHeader& header = expected.header;
    if (header.outcome == ExpectedHeader::noAlgorithmName)
        return lines.done() ? "" : "lines behind the name line although the Algorithm Name is missing";
    // The value keeps the space behind the colon, so joining marker and value gives the full line
    // again.
    if (lines.done() || lines.take() != std::string(algorithmMarker) + header.algorithmName)
        return at(lines, "Algorithm Name line");
    if (header.outcome == ExpectedHeader::noPrincipalSubmitter)
        return lines.done() ? "" : "lines behind the Algorithm Name although the Principal Submitter is missing";
    if (lines.done() || lines.take() != std::string(submitterMarker) + header.principalSubmitter)
        return at(lines, "Principal Submitter line");
    // Short messages are left out because their checker takes a blank line before each vector,
    // including the first.
    if (expected.kind != ResultKind::shortMessages && (lines.done() || !lines.take().empty()))
        return at(lines, "no blank line behind the header");

    switch (expected.kind) {
    case ResultKind::shortMessages:
    case ResultKind::longMessages:
        return checkMessageVectors(expected, lines);
    case ResultKind::extremelyLong:
        return checkExtremelyLong(expected, lines);
    case ResultKind::monteCarlo:
        return checkMonteCarlo(expected, lines);
    }
    return "unknown kind";
}

}  // namespace kat::fuzz
