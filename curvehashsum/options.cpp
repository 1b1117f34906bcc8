/*
 * Turns an argument list into a ParsedArguments in one pass from left to right. Unless an earlier
 * option takes it as its value, an argument is a file operand, a long option or a group of short
 * ones; both option forms are reduced to an OptionId and a value that go through the same apply.
 * The pass stops once the action is no longer run, so the first help, version or error decides the
 * outcome. Rules between options are checked after the pass, because an option may stand before or
 * after the one it conflicts with.
 */
#include "curvehashsum/options.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace curvehashsum {

namespace {

enum class OptionId {
    bits, check, tag, binary, text, zero, ignoreMissing, quiet, status, strict, warn, threads, help, version
};

struct LongOption {
    std::string_view name;
    OptionId id;
    bool takesValue;
};

// Prefixes are counted per row, not per id, so two spellings of one option with a common start
// would make that start ambiguous. threads and num-threads differ in their first letter: "--th"
// and "--n" match one row each.
constexpr LongOption longOptions[] = {
    {"bits", OptionId::bits, true},
    {"check", OptionId::check, false},
    {"tag", OptionId::tag, false},
    {"binary", OptionId::binary, false},
    {"text", OptionId::text, false},
    {"zero", OptionId::zero, false},
    {"ignore-missing", OptionId::ignoreMissing, false},
    {"quiet", OptionId::quiet, false},
    {"status", OptionId::status, false},
    {"strict", OptionId::strict, false},
    {"warn", OptionId::warn, false},
    {"threads", OptionId::threads, true},
    {"num-threads", OptionId::threads, true},
    {"help", OptionId::help, false},
    {"version", OptionId::version, false},
};

// A thread count beyond any machine's processors is surely a typing error.
constexpr unsigned maxThreads = 4096;

std::string quoted(std::string_view text) {
    std::string result = "'";
    result += text;
    result += '\'';
    return result;
}

// The option that `name` names exactly or is the only prefix of; otherwise
// nullopt with `error` saying why.
std::optional<LongOption> findLongOption(std::string_view name, std::string_view argument,
                                         std::string& error) {
    std::optional<LongOption> found;
    std::string candidates;
    int matches = 0;
    for (const LongOption& option : longOptions) {
        // Every name starts with the empty string, so "--=x" would match the whole table; leaving
        // here reports it as unrecognized instead.
        if (name.empty()) break;
        // An exact name wins at once, whatever longer names may also start with it.
        if (option.name == name) return option;
        if (option.name.starts_with(name)) {
            found = option;
            ++matches;
            // The list grows in table order: "--t" collects '--tag' '--text' '--threads' with
            // three matches, while "--te" matches text alone.
            candidates += " '--";
            candidates += option.name;
            candidates += '\'';
        }
    }
    if (matches == 1) return found;
    if (matches == 0) {
        // The whole argument is shown here, with any "=value"; the ambiguous case shows only the
        // name.
        error = "unrecognized option " + quoted(argument);
    } else {
        error = "option '--" + std::string(name) + "' is ambiguous; possibilities:" + candidates;
    }
    return std::nullopt;
}

// Good for one parse, which moves the result out. The caller's strings must last until parse
// returns, but no longer, because file names and messages are copied into strings of their own.
class ArgumentParser {
public:
    explicit ArgumentParser(std::span<const char* const> arguments) : arguments_(arguments) {}

    ParsedArguments parse() {
        bool optionsEnded = false;
        for (next_ = 0; next_ < arguments_.size() && result_.action == Action::run;) {
            // The index moves on before the argument is handled, so an option that needs a value
            // finds it at next_.
            const std::string_view argument = arguments_[next_++];
            // A lone "-" and an empty argument have fewer than two characters and count as files.
            if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
                result_.options.files.emplace_back(argument);
            } else if (argument == "--") {
                optionsEnded = true;
            } else if (argument.starts_with("--")) {
                parseLong(argument);
            } else {
                parseShortGroup(argument);
            }
        }
        // Skipped for help and version, so "-c --tag --help" still shows the help.
        if (result_.action == Action::run) checkCombination();
        if (result_.options.files.empty()) result_.options.files.emplace_back("-");
        // A member is not moved from implicitly on return; without std::move the whole result
        // would be copied.
        return std::move(result_);
    }

private:
    using Action = ParsedArguments::Action;

    void fail(std::string message) {
        result_.action = Action::usageError;
        result_.error = std::move(message);
    }

    // Takes the next argument whatever it looks like: "--bits --check" tries "--check" as the
    // digest length and fails.
    std::optional<std::string_view> nextArgument() {
        if (next_ == arguments_.size()) return std::nullopt;
        return std::string_view(arguments_[next_++]);
    }

    void parseLong(std::string_view argument) {
        const std::string_view body = argument.substr(2);
        const std::size_t equals = body.find('=');
        // Without '=' the position is npos, and substr then yields the whole body.
        const std::string_view name = body.substr(0, equals);
        // On failure the message is already in result_.error, so only the action remains to be
        // set.
        const auto option = findLongOption(name, argument, result_.error);
        if (!option) {
            result_.action = Action::usageError;
            return;
        }
        // Messages use the full name from the table, even when the user typed a shortened one.
        const std::string spelled = "'--" + std::string(option->name) + "'";
        if (!option->takesValue) {
            if (equals != std::string_view::npos) {
                return fail("option " + spelled + " doesn't allow an argument");
            }
            return apply(option->id, {});
        }
        // An empty value after '=' counts as given: "--bits=" fails in apply rather than taking
        // the next argument.
        if (equals != std::string_view::npos) return apply(option->id, body.substr(equals + 1));
        const auto value = nextArgument();
        if (!value) return fail("option " + spelled + " requires an argument");
        apply(option->id, *value);
    }

    // Starts after the dash and applies the letters in order. 'a' ends the group: "-cwa256" sets
    // check and warn and passes "256" as the bits, while "-ac" passes "c" and fails.
    void parseShortGroup(std::string_view argument) {
        for (std::size_t i = 1; i < argument.size() && result_.action == Action::run; ++i) {
            switch (argument[i]) {
            case 'c': apply(OptionId::check, {}); break;
            case 'w': apply(OptionId::warn, {}); break;
            case 'b': apply(OptionId::binary, {}); break;
            case 't': apply(OptionId::text, {}); break;
            case 'z': apply(OptionId::zero, {}); break;
            case 'a': {
                // The rest of the group, or else the next argument, is the value.
                if (i + 1 < argument.size()) return apply(OptionId::bits, argument.substr(i + 1));
                const auto value = nextArgument();
                if (!value) return fail("option requires an argument -- 'a'");
                return apply(OptionId::bits, *value);
            }
            default:
                return fail("invalid option -- " + quoted(argument.substr(i, 1)));
            }
        }
    }

    // Value is read only for bits and threads; the other ids get an empty one. A repeated option
    // simply overwrites the earlier setting.
    void apply(OptionId id, std::string_view value) {
        Options& options = result_.options;
        switch (id) {
        case OptionId::bits: {
            int bits = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), bits);
            // from_chars stops at the first character that is not part of the number, so "256x"
            // converts without an error; comparing end with the end of the value rejects it.
            if (error != std::errc{} || end != value.data() + value.size() ||
                !isSupportedDigestBits(bits)) {
                return fail("invalid digest length: " + quoted(value) + " (choose " +
                            supportedDigestBitsText() + ")");
            }
            options.digestBits = bits;
            options.bitsGiven = true;
            break;
        }
        case OptionId::threads: {
            unsigned threads = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), threads);
            // An empty value or a sign is refused by from_chars for an unsigned type. 4096 passes
            // and 4097 does not.
            if (error != std::errc{} || end != value.data() + value.size() || threads == 0 ||
                threads > maxThreads) {
                return fail("invalid number of threads: " + quoted(value) + " (choose 1 to " +
                            std::to_string(maxThreads) + ")");
            }
            options.threads = threads;
            break;
        }
        case OptionId::check: options.check = true; break;
        case OptionId::tag: options.tag = true; break;
        case OptionId::binary:
        case OptionId::text:
            // The later of the two decides the marker, while binaryOrText remembers that either
            // appeared, which checkCombination needs because "-t" leaves binary false.
            options.binary = id == OptionId::binary;
            options.binaryOrText = true;
            break;
        case OptionId::zero: options.zero = true; break;
        case OptionId::ignoreMissing: options.ignoreMissing = true; break;
        case OptionId::quiet: options.quiet = true; break;
        case OptionId::status: options.status = true; break;
        case OptionId::strict: options.strict = true; break;
        case OptionId::warn: options.warn = true; break;
        case OptionId::help: result_.action = Action::help; break;
        case OptionId::version: result_.action = Action::version; break;
        }
    }

    // Options that only make sense in one of the two modes.
    void checkCombination() {
        const Options& options = result_.options;
        if (options.check) {
            if (options.tag) return fail("the --tag option is meaningless when verifying checksums");
            if (options.binaryOrText) {
                return fail("the --binary and --text options are meaningless when verifying checksums");
            }
            if (options.zero) return fail("the --zero option is not supported when verifying checksums");
            return;
        }
        const struct {
            bool given;
            const char* name;
        } checkOnly[] = {{options.ignoreMissing, "--ignore-missing"},
                         {options.quiet, "--quiet"},
                         {options.status, "--status"},
                         {options.strict, "--strict"},
                         {options.warn, "--warn"}};
        // The first hit in table order is reported, not the first typed: "-w --quiet" names
        // --quiet.
        for (const auto& option : checkOnly) {
            if (option.given) {
                return fail(std::string("the ") + option.name +
                            " option is meaningful only when verifying checksums");
            }
        }
    }

    std::span<const char* const> arguments_;
    std::size_t next_ = 0;
    ParsedArguments result_;
};

}  // namespace

ParsedArguments parseArguments(std::span<const char* const> arguments) {
    return ArgumentParser(arguments).parse();
}

}  // namespace curvehashsum
