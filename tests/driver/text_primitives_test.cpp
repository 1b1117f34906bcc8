// seekMarker, scanHexField, writeHexLine and the decimal and word readers.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/kat_text.h"
#include "driver_test_support.h"

namespace kat::test {
namespace {

// Feeds small texts to the readers and byte arrays to the hex writer, and compares both the result
// and what is left in the stream. The rest matters as much as the value, because the next call on
// a stream continues where the last one stopped. Most tests walk a table of cases; one computes
// its expected digits for random fields, and one sends a scanned field back through the writer.
TEST(SeekMarker, FindsFirstOccurrenceAndStopsBehindIt) {
    const std::string longMarker(60, 'q');
    struct Case {
        const char* name;
        std::string input;
        std::string marker;
        int found;
        std::string rest;  // what the stream still holds afterwards
    };
    // A failed search reads to the end of the stream, hence the empty rest in each row with found
    // 0. In "LLen = 3" the second L has to count as a new start once the first one fails to match,
    // or the marker would be missed.
    const Case cases[] = {
        {"at start", "Len = 8\nMsg = 00", "Len = ", 1, "8\nMsg = 00"},
        {"mid-line", "# x Len = 5 y", "Len = ", 1, "5 y"},
        {"first of two", "Len = 1 Len = 2", "Len = ", 1, "1 Len = 2"},
        {"overlapping start", "LLen = 3", "Len = ", 1, "3"},
        {"case counts", "len = 5\nLen = 6", "Len = ", 1, "6"},
        {"only wrong case", "len = 5\n", "Len = ", 0, ""},
        {"shorter than marker", "Le", "Len = ", 0, ""},
        {"empty stream", "", "Len = ", 0, ""},
        {"newline is a character", "Len\n= 1", "Len = ", 0, ""},
        {"marker at very end", "xxLen = ", "Len = ", 1, ""},
        // Of a longer marker only the first 49 characters are compared.
        {"long marker prefix", std::string(49, 'q').append("rest"), longMarker, 1, "rest"},
        {"long marker needs 49", std::string(48, 'q').append("r"), longMarker, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stream stream = streamOf(c.input);
        EXPECT_EQ(seekMarker(stream.get(), c.marker.c_str()), c.found);
        EXPECT_EQ(restOf(stream.get()), c.rest);
    }
}

TEST(ScanHexField, ReadsRightAlignedBigEndianField) {
    struct Case {
        const char* name;
        std::string input;
        int byteCount;
        int found;
        std::string bytes;  // the buffer afterwards, as hex
        std::string rest;
    };
    // ABC in two bytes becomes 0A BC, and 1234567 in three bytes loses its leading 1. The one
    // character that ends a field is consumed with it, so of a carriage return and newline pair
    // the newline stays in the stream.
    const Case cases[] = {
        {"exact", "Msg = 0102030405\nMD", 5, 1, "0102030405", "MD"},
        {"fewer digits", "Msg = AB\n", 2, 1, "00AB", ""},
        {"odd digit count", "Msg = ABC\n", 2, 1, "0ABC", ""},
        {"more digits keep the last", "Msg = 1234\n", 1, 1, "34", ""},
        {"odd overflow", "Msg = 1234567\n", 3, 1, "234567", ""},
        {"lowercase", "Msg = ab\n", 1, 1, "AB", ""},
        {"blanks before digits", "Msg =  \t ab\n", 1, 1, "AB", ""},
        {"blank ends field", "Msg = AB CD\n", 2, 1, "00AB", "CD\n"},
        {"marker mid-line", "x Msg = 7F\n", 1, 1, "7F", ""},
        {"no digits before line end", "Msg = \nAB\n", 1, 1, "00", "AB\n"},
        {"no digits before end of file", "Msg = ", 2, 1, "0000", ""},
        {"carriage return ends field", "Msg = AB\r\nCD", 1, 1, "AB", "\nCD"},
        {"lone carriage return is a line end", "Msg = \rAB", 1, 1, "00", "AB"},
        {"field at end of file", "Msg = ABCD", 2, 1, "ABCD", ""},
        {"marker missing", "Mxg = AB\n", 2, 0, "0000", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stream stream = streamOf(c.input);
        // One guard byte behind the field must stay untouched.
        std::vector<unsigned char> buffer(static_cast<std::size_t>(c.byteCount) + 1, 0xEE);
        // The 0xEE fill also shows that the field is zeroed when there is nothing to store: a
        // missing marker returns 0, yet a two-byte buffer then holds 0000.
        EXPECT_EQ(scanHexField(stream.get(), buffer.data(), c.byteCount, "Msg = "), c.found);
        EXPECT_EQ(toHex(buffer.data(), static_cast<std::size_t>(c.byteCount)), c.bytes);
        EXPECT_EQ(buffer.back(), 0xEE);
        EXPECT_EQ(restOf(stream.get()), c.rest);
    }
}

// Whatever the number of digits, the buffer holds the last 2 * byteCount of
// them, padded in front with zero digits.
TEST(ScanHexField, KeepsTheLastDigitsForEveryCount) {
    std::mt19937 random(7);
    const char digits[] = "0123456789abcdefABCDEF";
    for (int byteCount = 1; byteCount <= 9; ++byteCount) {
        // Runs from an empty field to more than three times the capacity, through odd and even
        // counts: for one byte, 0 to 7 digits against room for 2.
        for (int count = 0; count <= 6 * byteCount + 1; ++count) {
            std::string field;
            for (int i = 0; i < count; ++i) {
                // The array has 23 elements with its terminating null; % 22 keeps that null out of
                // the field.
                field.push_back(digits[random() % 22]);
            }
            // With byteCount 2, abcde is cut to bcde, while abc stays whole and gets one zero in
            // front. After the cut the size is at most 2 * byteCount, so the unsigned subtraction
            // below cannot wrap.
            std::string expected = field.size() > 2u * byteCount ? field.substr(field.size() - 2u * byteCount) : field;
            expected.insert(0, 2u * byteCount - expected.size(), '0');
            for (char& c : expected) {
                c = static_cast<char>(std::toupper(c));
            }
            Stream stream = streamOf("Msg = " + field + "\n");
            std::vector<unsigned char> buffer(static_cast<std::size_t>(byteCount), 0x5A);
            ASSERT_EQ(scanHexField(stream.get(), buffer.data(), byteCount, "Msg = "), 1);
            ASSERT_EQ(toHex(buffer.data(), buffer.size()), expected) << "byteCount " << byteCount << ", " << field;
        }
    }
}

TEST(WriteHexLine, WritesLabelAndUppercasePairs) {
    struct Case {
        const char* label;
        std::vector<unsigned char> bytes;
        int byteCount;
        const char* line;
    };
    // A count of 0 prints 00 rather than nothing, and as data() of an empty vector may be null, no
    // byte may be read for it. In the third row the count decides, not the vector's size: F0 is
    // left out.
    const Case cases[] = {
        {"Msg = ", {}, 0, "Msg = 00\n"},
        {"MD = ", {0xAB, 0x01, 0x00}, 3, "MD = AB0100\n"},
        {"Msg = ", {0x0F, 0xF0}, 1, "Msg = 0F\n"},
        {"", {0xC0}, 1, "C0\n"},
    };
    for (const Case& c : cases) {
        Stream stream(std::tmpfile());
        writeHexLine(stream.get(), c.label, c.bytes.data(), c.byteCount);
        EXPECT_EQ(contentsOf(stream.get()), c.line);
    }
}

// Lowercase digits read from a template come back in uppercase.
TEST(WriteHexLine, RepeatsScannedFieldInUppercase) {
    Stream in = streamOf("Msg = 0abc\n");
    unsigned char bytes[2];
    ASSERT_EQ(scanHexField(in.get(), bytes, 2, "Msg = "), 1);
    Stream out(std::tmpfile());
    writeHexLine(out.get(), "Msg = ", bytes, 2);
    EXPECT_EQ(contentsOf(out.get()), "Msg = 0ABC\n");
}

TEST(ReadDecimal, ReadsSignedIntegersInRange) {
    struct Case {
        std::string input;
        bool ok;
        int value;
        std::string rest;
    };
    // Leading zeros do not mean octal: 0016 is 16, not 14. The lowest int is written as a
    // subtraction because 2147483648 does not fit an int, so negating that literal would give a
    // wider type.
    const Case cases[] = {
        {"42\n", true, 42, "\n"},
        {" \t\n 7x", true, 7, "x"},
        {"-8 ", true, -8, " "},
        {"+3", true, 3, ""},
        {"0016", true, 16, ""},
        {"2147483647", true, 2147483647, ""},
        {"-2147483648", true, -2147483647 - 1, ""},
        {"2147483648", false, 0, ""},
        {"-2147483649", false, 0, ""},
        {"123456789012345678901234567890", false, 0, ""},
        {"abc", false, 0, ""},
        {"-", false, 0, ""},
        {"", false, 0, ""},
        {"\r\n12\r\n", true, 12, "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        Stream stream = streamOf(c.input);
        int value = -99;
        EXPECT_EQ(readDecimal(stream.get(), &value), c.ok);
        // A failed read must leave the target alone, so -99 has to survive. The rest of the stream
        // is checked only after a success.
        EXPECT_EQ(value, c.ok ? c.value : -99);
        if (c.ok) {
            EXPECT_EQ(restOf(stream.get()), c.rest);
        }
    }
}

TEST(ReadWord, ReadsUpToWhiteSpaceWithinCapacity) {
    struct Case {
        std::string input;
        std::size_t length;
        std::string stored;
        std::string rest;
    };
    // The returned length counts the whole word, stored or not: abcdefg gives 7 with only abcd
    // kept, so a caller recognises truncation by a length above the capacity. The excess is
    // consumed, but the white space behind the word is not.
    const Case cases[] = {
        {"  abc def", 3, "abc", " def"},
        {"abcd\n", 4, "abcd", "\n"},
        {"abcdefg x", 7, "abcd", " x"},
        {"abc\r\n", 3, "abc", "\r\n"},
        {"", 0, "", ""},
        {"  \n ", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        Stream stream = streamOf(c.input);
        // The capacity of 4 excludes the terminator: the null may go to index 4, and index 5 is a
        // guard.
        char word[4 + 2];
        std::memset(word, '#', sizeof word);
        EXPECT_EQ(readWord(stream.get(), word, 4), c.length);
        EXPECT_STREQ(word, c.stored.c_str());
        EXPECT_EQ(word[5], '#');
        EXPECT_EQ(restOf(stream.get()), c.rest);
    }
}

}  // namespace
}  // namespace kat::test
