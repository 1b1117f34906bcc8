// The header copy at the start of every result file.
#include <string>

#include <gtest/gtest.h>

#include "driver/kat_header.h"
#include "driver_test_support.h"

namespace kat::test {
namespace {

TEST(CopyHeader, CopiesNameAndSubmitterLines) {
    // The longest value that is accepted; the overlong cases add one "w" to it and so have 128
    // characters.
    const std::string value127(127, 'v');
    struct Case {
        const char* name;
        std::string input;
        bool blankLineAfter;
        HeaderCopy result;
        // Compared for failed copies too: the lines written before the failure stay in the output,
        // the "# R.txt" line among them.
        std::string written;
        std::string rest;  // where the template stands afterwards
    };
    // The name is searched from the top and the submitter only behind it, so a submitter line that
    // comes first is passed over and then missed. Matching depends on case. Blanks before the "#"
    // are dropped, those in the value are kept. An empty value must come out empty and not show
    // the rest of the longer one read before it. After a copy, blank lines behind the header are
    // skipped, so the template stands at "Len" and not at a line end.
    const Case cases[] = {
        {"template's own name line is not copied",
         "# ShortMsgKAT.txt\n# Algorithm Name: curve hash\n# Principal Submitter: someone\n\nLen = 0\n", false,
         HeaderCopy::copied, "# R.txt\n# Algorithm Name: curve hash\n# Principal Submitter: someone\n", "Len = 0\n"},
        {"blank line after", "# Algorithm Name: a\n# Principal Submitter: b\n", true, HeaderCopy::copied,
         "# R.txt\n# Algorithm Name: a\n# Principal Submitter: b\n\n", ""},
        {"values verbatim", "# Algorithm Name:  x\t y \n  # Principal Submitter:z\nMsg", false, HeaderCopy::copied,
         "# R.txt\n# Algorithm Name:  x\t y \n# Principal Submitter:z\n", "Msg"},
        {"empty values, nothing left over",
         "# Algorithm Name: long value\n# Principal Submitter:\n# Algorithm Name:\n", false, HeaderCopy::copied,
         "# R.txt\n# Algorithm Name: long value\n# Principal Submitter:\n", "# Algorithm Name:\n"},
        {"empty name", "# Algorithm Name:\n# Principal Submitter: b\n", false, HeaderCopy::copied,
         "# R.txt\n# Algorithm Name:\n# Principal Submitter: b\n", ""},
        {"carriage returns dropped", "# Algorithm Name: a\r\n# Principal Submitter: b\r\n\r\nLen", true,
         HeaderCopy::copied, "# R.txt\n# Algorithm Name: a\n# Principal Submitter: b\n\n", "Len"},
        {"lone carriage returns", "# Algorithm Name: a\r# Principal Submitter:\rLen", false, HeaderCopy::copied,
         "# R.txt\n# Algorithm Name: a\n# Principal Submitter:\n", "Len"},
        {"submitter at end of file", "# Algorithm Name: a\n# Principal Submitter: b", false, HeaderCopy::copied,
         "# R.txt\n# Algorithm Name: a\n# Principal Submitter: b\n", ""},
        {"127 characters fit", "# Algorithm Name:" + value127 + "\n# Principal Submitter: b\n", false,
         HeaderCopy::copied, "# R.txt\n# Algorithm Name:" + value127 + "\n# Principal Submitter: b\n", ""},
        {"128 characters do not", "# Algorithm Name:" + value127 + "w\n# Principal Submitter: b\n", false,
         HeaderCopy::noAlgorithmName, "# R.txt\n", ""},
        {"overlong submitter", "# Algorithm Name: a\n# Principal Submitter:" + value127 + "w\n", false,
         HeaderCopy::noPrincipalSubmitter, "# R.txt\n# Algorithm Name: a\n", ""},
        {"no name", "# Algorithm name: a\n# Principal Submitter: b\n", false, HeaderCopy::noAlgorithmName,
         "# R.txt\n", ""},
        {"submitter before name", "# Principal Submitter: b\n# Algorithm Name: a\n", false,
         HeaderCopy::noPrincipalSubmitter, "# R.txt\n# Algorithm Name: a\n", ""},
        {"no submitter", "# Algorithm Name: a\nLen = 0\n", false, HeaderCopy::noPrincipalSubmitter,
         "# R.txt\n# Algorithm Name: a\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stream in = streamOf(c.input);
        Stream out(std::tmpfile());
        EXPECT_EQ(copyHeader(in.get(), out.get(), "R.txt", c.blankLineAfter), c.result);
        EXPECT_EQ(contentsOf(out.get()), c.written);
        // The position matters only after a full copy, where the vectors are read on from the same
        // stream. After a failure it is left open, and the failing rows have an empty rest that is
        // not compared.
        if (c.result == HeaderCopy::copied) {
            EXPECT_EQ(restOf(in.get()), c.rest);
        }
    }
}

}  // namespace
}  // namespace kat::test
