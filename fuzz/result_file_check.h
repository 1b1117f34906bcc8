// Reading a generator's result file back: its lines, their shape and
// count, and the digests recomputed from what the file itself shows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kat::fuzz {

enum class ResultKind { shortMessages, longMessages, extremelyLong, monteCarlo };

// What the header copy of a template leads to, worked out from the template
// bytes alone: the first "# Algorithm Name:" and, behind its line, the first
// "# Principal Submitter:"; a value is the rest of its line (up to a newline,
// a carriage return or the end) and must fit 127 characters.
struct ExpectedHeader {
    enum Outcome { copied, noAlgorithmName, noPrincipalSubmitter } outcome = copied;
    std::string algorithmName;       // as the result file shows it
    std::string principalSubmitter;
    std::size_t end = 0;             // template offset behind the submitter value
};

ExpectedHeader expectHeader(std::string_view templateText);

// One vector of a message-vector template: the bit length and the
// (bit length + 7) / 8 message bytes.
struct MessageVector {
    long long bitLength = 0;
    std::string bytes;
};

struct ResultExpectation {
    ResultKind kind = ResultKind::shortMessages;
    int digestBits = 0;
    std::string resultName;          // "ShortMsgKAT_224.64.txt"
    ExpectedHeader header;
    int code = 0;                    // what the generator returned
    // What the template holds, as far as the generator reads it: the
    // vectors before any failure, the repeat count and 64 text bytes, the
    // 128 seed bytes.
    std::vector<MessageVector> vectors;
    int repeat = 0;
    std::string text;
    std::string seed;
    // Monte Carlo chain lengths.
    int inner = 0;
    int outer = 0;
};

// An empty string when `result` is a well-formed result file for the
// expectation, else a description of the first fault: the name line, the
// header lines, then (when the header was copied) exactly the expected
// vectors, each digest line recomputed from the message line above it, or
// for the extremely long message and Monte Carlo, on code 0, the one vector
// or the seed and the chain's digests.
std::string checkResultFile(const ResultExpectation& expected, std::string_view result);

}  // namespace kat::fuzz
