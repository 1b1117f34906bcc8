/*
 * Turns one line of a checksum list into a CheckLine. parseCheckLine strips a carriage return,
 * leading blanks and the escape backslash, then hands the rest to the tag or the digest parser,
 * chosen by the line's prefix. Both return a view of the name as written, which is unescaped or
 * copied only once the digest has parsed.
 */
#include "curvehashsum/check_line.h"

#include <charconv>
#include <optional>

#include "curvehashsum/line_format.h"
#include "curvehashsum/name_escape.h"

namespace curvehashsum {

namespace {

struct RawEntry {
    Digest digest;
    // Points into the caller's line, so it must be copied before that line goes away.
    std::string_view name;  // as written, possibly escaped
};

// "CURVEHASH-<bits> (<name>) = <hex>"; the name ends at the last ") = ",
// since the hex digits that follow cannot hold one.
std::optional<RawEntry> parseTagForm(std::string_view rest, int requiredBits) {
    rest.remove_prefix(tagPrefix.size());
    int bits = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), bits);
    if (error != std::errc{} || !isSupportedDigestBits(bits) ||
        (requiredBits != 0 && bits != requiredBits)) {
        return std::nullopt;
    }
    rest.remove_prefix(std::size_t(end - rest.data()));
    if (!rest.starts_with(" (")) return std::nullopt;
    rest.remove_prefix(2);
    constexpr std::string_view separator = ") = ";
    // A name may hold the separator itself: in "a) = b) = <hex>" the last match gives the name "a)
    // = b".
    const std::size_t close = rest.rfind(separator);
    if (close == std::string_view::npos) return std::nullopt;
    const auto digest = parseHexDigest(rest.substr(close + separator.size()), bits);
    if (!digest) return std::nullopt;
    return RawEntry{*digest, rest.substr(0, close)};
}

// "<hex>  <name>" or "<hex> *<name>".
std::optional<RawEntry> parseDigestForm(std::string_view rest, int requiredBits) {
    const std::size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    const auto digest = parseHexDigest(rest.substr(0, blank), requiredBits);
    if (!digest) return std::nullopt;
    rest.remove_prefix(blank + 1);
    if (rest.empty() || (rest[0] != ' ' && rest[0] != '*')) return std::nullopt;
    // Only one mark is dropped, so a third blank belongs to the name.
    return RawEntry{*digest, rest.substr(1)};
}

}  // namespace

CheckLine parseCheckLine(std::string_view line, int requiredBits) {
    CheckLine result;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) {
        result.kind = CheckLine::Kind::empty;
        return result;
    }
    const std::size_t start = line.find_first_not_of(" \t");
    // The kind is still malformed here, as at each later return that sets none.
    if (start == std::string_view::npos) return result;
    line.remove_prefix(start);
    if (line[0] == '#') {
        result.kind = CheckLine::Kind::comment;
        return result;
    }
    const bool escaped = line[0] == '\\';
    if (escaped) line.remove_prefix(1);

    const auto raw = line.starts_with(tagPrefix) ? parseTagForm(line, requiredBits)
                                                 : parseDigestForm(line, requiredBits);
    // An empty name passes both parsers and is refused here; a NUL would end the name early
    // wherever it is used as a C string.
    if (!raw || raw->name.empty() || raw->name.find('\0') != std::string_view::npos) {
        return result;
    }
    if (escaped) {
        auto name = unescapeName(raw->name);
        if (!name) return result;
        result.name = std::move(*name);
    } else {
        result.name = std::string(raw->name);
    }
    result.kind = CheckLine::Kind::entry;
    result.digest = raw->digest;
    return result;
}

}  // namespace curvehashsum
