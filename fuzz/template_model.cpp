/*
 * Works out from the template text alone which vectors, repeat count and text, or seed a result
 * file of the given kind rests on. readTemplate takes the header from expectHeader, sets a Reader
 * to where the header ends and then reads marker by marker, only forwards, so the order of the
 * calls is the order of the fields. The first unusable field sets the outcome and ends the
 * reading, while what was gathered before it stays in the model. Hexadecimal fields go from
 * hexDigits through rightAligned to reach their fixed size.
 */
#include "fuzz/template_model.h"

#include <algorithm>
#include <climits>

namespace kat::fuzz {

namespace {

// A fixed set, independent of the locale and defined for negative char values, unlike
// std::isspace.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The template and a read position in it.
class Reader {
public:
    // Keeps a view, so the text must outlive the reader.
    explicit Reader(std::string_view text) : text_(text) {}

    // Clamped because word() calls substr, which throws for a start past the end.
    void moveTo(std::size_t at) { at_ = std::min(at, text_.size()); }

    bool seek(std::string_view marker) {
        const std::size_t found = text_.find(marker, at_);
        if (found == std::string_view::npos) {
            // A failed search uses up the text, so later reads find nothing.
            at_ = text_.size();
            return false;
        }
        at_ = found + marker.size();
        return true;
    }

    bool decimal(int& value) {
        while (at_ < text_.size() && isSpace(text_[at_])) ++at_;
        bool negative = false;
        if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) negative = text_[at_++] == '-';
        long long magnitude = 0;
        bool anyDigit = false;
        for (; at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; ++at_) {
            anyDigit = true;
            // Growth stops above 2^31, so the value stays below 10 * 2^31 + 10 and cannot
            // overflow; further digits are still consumed, and the result is out of range with
            // either sign.
            if (magnitude <= static_cast<long long>(INT_MAX) + 1) magnitude = magnitude * 10 + (text_[at_] - '0');
        }
        const long long signedValue = negative ? -magnitude : magnitude;
        // -2147483648 passes and 2147483648 does not; on failure `value` keeps its old content.
        if (!anyDigit || signedValue < INT_MIN || signedValue > INT_MAX) return false;
        value = static_cast<int>(signedValue);
        return true;
    }

    // The digits of a hexadecimal field behind the read position.
    std::string hexDigits() {
        std::string digits;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            // Before the first digit anything but a line end is skipped, so " g1F 2" gives "1F"; a
            // line end there gives an empty string.
            if (hexValue(c) >= 0) {
                digits += c;
            } else if (!digits.empty() || c == '\n' || c == '\r') {
                break;
            }
        }
        return digits;
    }

    std::string word() {
        while (at_ < text_.size() && isSpace(text_[at_])) ++at_;
        const std::size_t start = at_;
        while (at_ < text_.size() && !isSpace(text_[at_])) ++at_;
        return std::string(text_.substr(start, at_ - start));
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// The last 2 * byteCount digits, right-aligned in byteCount bytes.
std::string rightAligned(const std::string& digits, std::size_t byteCount) {
    std::string bytes(byteCount, '\0');
    // "ABC" in 2 bytes gives 0A BC, "12345" gives 23 45, and no digits give zeros.
    const std::size_t kept = std::min(digits.size(), 2 * byteCount);
    for (std::size_t i = 0; i < kept; ++i) {
        const std::size_t nibble = 2 * byteCount - 1 - i;  // from the low end
        const int value = hexValue(digits[digits.size() - 1 - i]);
        char& byte = bytes[nibble / 2];
        byte = static_cast<char>(nibble % 2 != 0 ? (byte & 0xF0) | value : (byte & 0x0F) | value << 4);
    }
    return bytes;
}

}  // namespace

TemplateModel readTemplate(ResultKind kind, std::string_view templateText) {
    TemplateModel model;
    model.header = expectHeader(templateText);
    if (model.header.outcome == ExpectedHeader::noAlgorithmName) {
        model.outcome = ModelOutcome::noAlgorithmName;
        return model;
    }
    if (model.header.outcome == ExpectedHeader::noPrincipalSubmitter) {
        model.outcome = ModelOutcome::noPrincipalSubmitter;
        return model;
    }
    Reader in(templateText);
    in.moveTo(model.header.end);

    switch (kind) {
    case ResultKind::shortMessages:
    case ResultKind::longMessages: {
        const long long capacityBytes = kind == ResultKind::shortMessages ? 256 : 4288;
        while (in.seek("Len = ")) {
            int bitLength = 0;
            // Bits round up to bytes, 9 to 2; widened first, since adding 7 near INT_MAX would
            // overflow an int.
            if (!in.decimal(bitLength) || bitLength < 0 || (static_cast<long long>(bitLength) + 7) / 8 > capacityBytes) {
                model.outcome = ModelOutcome::badLength;
                return model;
            }
            const auto byteCount = static_cast<std::size_t>((static_cast<long long>(bitLength) + 7) / 8);
            MessageVector vector{bitLength, std::string(byteCount, '\0')};
            // A zero length reads no message; the next search for a length passes over one that is
            // there.
            if (byteCount > 0) {
                if (!in.seek("Msg = ")) {
                    model.outcome = ModelOutcome::missingMessage;
                    return model;
                }
                vector.bytes = rightAligned(in.hexDigits(), byteCount);
            }
            model.vectors.push_back(std::move(vector));
        }
        return model;
    }
    case ResultKind::extremelyLong:
        // Zero and negative counts are accepted.
        if (!in.seek("Repeat = ") || !in.decimal(model.repeat)) {
            model.outcome = ModelOutcome::badRepeat;
            return model;
        }
        if (!in.seek("Text = ") || (model.text = in.word()).size() != 64 ||
            model.text.find('\0') != std::string::npos)
            model.outcome = ModelOutcome::badText;
        return model;
    case ResultKind::monteCarlo:
        if (!in.seek("Seed = ")) {
            model.outcome = ModelOutcome::missingSeed;
            return model;
        }
        // Short or empty seeds are zero-filled on the left, so only a missing marker fails.
        model.seed = rightAligned(in.hexDigits(), 128);
        return model;
    }
    return model;
}

}  // namespace kat::fuzz
