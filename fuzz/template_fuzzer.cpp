// Fuzz target of one KAT generator's template reading (the build defines
// which one): the input, behind one settings byte, is the template.
//
// Settings byte: bits 0-2 pick the digest length (224, 256, 384, 512, and
// 160, which the hash refuses); bits 3-4 the Monte Carlo groups (0-3) and
// bit 5 the hashes per group (1 or 2).
//
// The generator runs on the template held in memory and writes its result
// file and console message into memory. A model of the template, worked out
// without the driver (template_model.h), tells what it should have read;
// the checks: the result code and the one console message that go with the
// template, and a result file that reads back line by line as the header
// and exactly the template's vectors (or the one extremely-long vector, or
// the Monte Carlo seed and chain), every digest in it recomputed with the
// hash from what the file shows; the progress line, drawn into a stream of
// its own, never leaves a line behind.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "driver/kat_generators.h"
#include "driver/width_tag.h"
#include "fuzz/result_file_check.h"
#include "fuzz/template_model.h"

namespace {

using kat::KatOptions;
using kat::fuzz::ModelOutcome;
using kat::fuzz::ResultExpectation;
using kat::fuzz::ResultKind;
using kat::fuzz::TemplateModel;

struct GeneratorUnderTest {
    kat::KatResult (*run)(int, const KatOptions&);
    ResultKind kind;
    const char* resultPattern;
    const char* finished;  // "%d" stands for the digest length
    const char* noAlgorithmName;
    const char* noPrincipalSubmitter;
    const char* dataMessage[2];  // the data fields' messages, in template order
};

#if defined(CURVEHASH_FUZZ_SHORT_MSG)
const GeneratorUnderTest generator = {
    kat::genShortMsg, ResultKind::shortMessages, "ShortMsgKAT_%d.%stxt",
    "finished ShortMsgKAT for <%d>\n", "genShortMsg: Couldn't read Algorithm Name\n",
    "genShortMsg: Couldn't read Principal Submitter\n",
    {"ERROR: unable to read 'Len' from <ShortMsgKAT.txt>\n", "ERROR: unable to read 'Msg' from <ShortMsgKAT.txt>\n"}};
#elif defined(CURVEHASH_FUZZ_LONG_MSG)
const GeneratorUnderTest generator = {
    kat::genLongMsg, ResultKind::longMessages, "LongMsgKAT_%d.%stxt",
    "finished LongMsgKAT for <%d>\n", "genLongMsg: Couldn't read Algorithm Name\n",
    "genLongMsg: Couldn't read Principal Submitter\n",
    {"ERROR: unable to read 'Len' from <LongMsgKAT.txt>\n", "ERROR: unable to read 'Msg' from <LongMsgKAT.txt>\n"}};
#elif defined(CURVEHASH_FUZZ_EXTREMELY_LONG_MSG)
const GeneratorUnderTest generator = {
    kat::genExtremelyLongMsg, ResultKind::extremelyLong, "ExtremelyLongMsgKAT_%d.%stxt",
    "finished ExtremelyLongMsgKAT for <%d>\n", "genExtremelyLongMsg: Couldn't read Algorithm Name\n",
    "genExtremelyLongMsg: Couldn't read Principal Submitter\n",
    {"ERROR: unable to read 'Repeat' from <ExtremelyLongMsgKAT.txt>\n",
     "ERROR: unable to read 'Text' from <ExtremelyLongMsgKAT.txt>\n"}};
#elif defined(CURVEHASH_FUZZ_MONTE_CARLO)
const GeneratorUnderTest generator = {
    kat::genMonteCarlo, ResultKind::monteCarlo, "MonteCarlo_%d.%stxt",
    "finished MonteCarloKAT for <%d>\n", "genMonteCarlo: Couldn't read Algorithm Name\n",
    "genMonteCarlo: Couldn't read Principal Submitter\n",
    {"ERROR: unable to read 'Seed' from <MonteCarlo.txt>\n", nullptr}};
#else
#error "define which generator the fuzz target runs"
#endif

// Repetitions of the extremely-long text that one input may ask for; a
// template asking for more is not run (it would only take longer).
constexpr int repeatLimit = 32;

constexpr int digestLengths[] = {224, 256, 384, 512, 224, 256, 384, 160};

[[noreturn]] void fault(const std::string& what, int digestBits, int code, std::string_view console,
                        std::string_view result) {
    std::fprintf(stderr, "generator fault: %s\ndigest length %d, result code %d\nconsole: %.*s\nresult file:\n%.*s\n",
                 what.c_str(), digestBits, code, static_cast<int>(console.size()), console.data(),
                 static_cast<int>(std::min<std::size_t>(result.size(), 4000)), result.data());
    std::abort();
}

// A memory stream that collects what is written to it.
class MemoryOutput {
public:
    MemoryOutput() : stream_(open_memstream(&data_, &size_)) {}
    ~MemoryOutput() {
        if (stream_ != nullptr) std::fclose(stream_);
        std::free(data_);
    }
    std::FILE* stream() const { return stream_; }
    std::string_view close() {
        std::fclose(stream_);
        stream_ = nullptr;
        return {data_, size_};
    }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_;
};

// The result code and console message that the template should lead to.
struct Verdict {
    int code;
    std::string message;
};

Verdict expectedVerdict(ModelOutcome outcome, int digestBits) {
    switch (outcome) {
    case ModelOutcome::noAlgorithmName:
        return {2, generator.noAlgorithmName};
    case ModelOutcome::noPrincipalSubmitter:
        return {2, generator.noPrincipalSubmitter};
    case ModelOutcome::badLength:
    case ModelOutcome::badRepeat:
    case ModelOutcome::missingSeed:
        return {3, generator.dataMessage[0]};
    case ModelOutcome::missingMessage:
    case ModelOutcome::badText:
        return {3, generator.dataMessage[1]};
    case ModelOutcome::complete:
        break;
    }
    if (generator.kind == ResultKind::extremelyLong && digestBits == 160)
        return {4, "Init returned <2> in genExtremelyLongMsg\n"};
    char finished[64];
    std::snprintf(finished, sizeof finished, generator.finished, digestBits);
    return {0, finished};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t settings = data[0];
    const int digestBits = digestLengths[settings % 8];
    const int outer = (settings >> 3) % 4;
    const int inner = 1 + (settings >> 5) % 2;
    std::vector<char> templateBytes(data + 1, data + size);
    const std::string_view templateText(templateBytes.data(), templateBytes.size());

    const TemplateModel model = kat::fuzz::readTemplate(generator.kind, templateText);
    if (generator.kind == ResultKind::extremelyLong && model.outcome == ModelOutcome::complete &&
        model.repeat > repeatLimit)
        return -1;
    ResultExpectation expected;
    expected.kind = generator.kind;
    expected.digestBits = digestBits;
    char resultName[64];
    std::snprintf(resultName, sizeof resultName, generator.resultPattern, digestBits, kat::widthTag);
    expected.resultName = resultName;
    expected.header = model.header;
    expected.vectors = model.vectors;
    expected.repeat = model.repeat;
    expected.text = model.text;
    expected.seed = model.seed;
    expected.inner = inner;
    expected.outer = outer;

    // fmemopen needs a buffer of its own; the template copy stays unchanged
    // for the checks.
    std::vector<char> streamBytes = templateBytes;
    std::FILE* templateStream = fmemopen(streamBytes.data(), streamBytes.size(), "r");
    MemoryOutput result, console, progress, reasons;
    if (templateStream == nullptr || result.stream() == nullptr || console.stream() == nullptr ||
        progress.stream() == nullptr || reasons.stream() == nullptr)
        std::abort();

    KatOptions options;
    options.templateStream = templateStream;
    options.resultStream = result.stream();
    options.console = console.stream();
    options.reasons = reasons.stream();
    // The progress line drawn at every change, into a stream of its own.
    options.progressStream = progress.stream();
    options.progressOnlyOnTerminal = false;
    options.progressDelaySeconds = 0;
    options.progressIntervalSeconds = 0;
    options.monteCarloInner = inner;
    options.monteCarloOuter = outer;
    const int code = generator.run(digestBits, options);
    std::fclose(templateStream);
    const std::string_view resultText = result.close();
    const std::string_view consoleText = console.close();
    const std::string_view progressText = progress.close();
    const std::string_view reasonsText = reasons.close();
    expected.code = code;

    const Verdict verdict = expectedVerdict(model.outcome, digestBits);
    if (code != verdict.code || consoleText != verdict.message)
        fault("expected result code " + std::to_string(verdict.code) + " and the message " + verdict.message,
              digestBits, code, consoleText, resultText);

    // A reason only ever explains a failure, one line each, naming the
    // program.
    if (!reasonsText.empty() &&
        (code == 0 || reasonsText.substr(0, std::string_view(kat::programName).size() + 2) !=
                          std::string(kat::programName) + ": " ||
         reasonsText.back() != '\n'))
        fault("reason without a failure or not of the form \"program: file: reason\"", digestBits, code,
              consoleText, reasonsText);

    // Each drawing replaces the last one on its line, and the line is
    // blanked again before the generator returns.
    if (progressText.find('\n') != std::string_view::npos ||
        (!progressText.empty() && (progressText.front() != '\r' || progressText.back() != '\r')))
        fault("progress line not drawn over itself or not cleared", digestBits, code, consoleText, progressText);

    if (const std::string problem = kat::fuzz::checkResultFile(expected, resultText); !problem.empty())
        fault("result file: " + problem, digestBits, code, consoleText, resultText);
    return 0;
}
