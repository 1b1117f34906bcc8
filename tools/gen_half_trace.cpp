// Writes the half-trace tables of this build's word width as a C++ source.
//
// Usage: gen_half_trace <output.cpp>. Row i of a field's table is
// H(x^(2i+1)) = sum over j = 0..n of x^((2i+1) * 4^j), n = (m - 1) / 2,
// computed with the field's own (portable) squaring.
#include <cstdio>

#include "field/field.h"
#include "field/field_portable.h"
#include "tools/generated_source.h"

namespace {

using curvehash::FieldElement;
using curvehash::Word;
using curvehash::wordBits;

struct TableShape {
    const char* name;
    curvehash::FieldId field;
    unsigned m;
    std::size_t wordCount;
    // Row count the library declares for this table; writeTable checks it against m.
    std::size_t rows;
};

bool writeTable(std::FILE* file, const TableShape& shape) {
    // m is odd, so the division is exact: 283 gives n = 141.
    const std::size_t n = (shape.m - 1) / 2;
    // Checked before anything is printed, so a wrong row count leaves no partial table behind.
    if (shape.rows != n) return false;
    std::fprintf(file, "alignas(64) const Word %s[%zu] = {\n", shape.name, shape.rows * shape.wordCount);
    for (std::size_t i = 0; i < n; ++i) {
        FieldElement term{};
        const std::size_t exponent = 2 * i + 1;
        // The largest exponent is 2(n - 1) + 1 = m - 2, so the monomial is already reduced and
        // fits the element. With 64-bit Words, i = 32 gives x^65: Word 1, bit 1.
        term[exponent / wordBits] = Word{1} << (exponent % wordBits);
        FieldElement sum = term;
        // The sum starts with the j = 0 term, so n passes complete the n + 1 terms of the
        // half-trace.
        for (std::size_t j = 0; j < n; ++j) {  // sum += term^4, n times
            curvehash::fieldSquarePortable(term.data(), shape.field, term.data());
            curvehash::fieldSquarePortable(term.data(), shape.field, term.data());
            // Addition in a binary field is XOR, without carries between Words.
            curvehash::wordsXor(sum.data(), sum.data(), term.data(), shape.wordCount);
        }
        std::fprintf(file, "   ");
        // Prints wordCount Words, lowest first, so that rows lie back to back and row i starts at
        // Word i * wordCount of the flat array.
        for (std::size_t t = 0; t < shape.wordCount; ++t) {
            std::fputc(' ', file);
            curvehash::tools::writeHexLiteral(file, sum[t], wordBits);
        }
        std::fprintf(file, "  // x^%zu\n", exponent);
    }
    std::fprintf(file, "};\n\n");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const TableShape shapes[] = {
        {"halfTraceTable283", curvehash::FieldId::b283, 283, curvehash::wordCount283, curvehash::halfTraceRows283},
        {"halfTraceTable409", curvehash::FieldId::b409, 409, curvehash::wordCount409, curvehash::halfTraceRows409},
        {"halfTraceTable571", curvehash::FieldId::b571, 571, curvehash::wordCount571, curvehash::halfTraceRows571},
    };
    return curvehash::tools::writeGeneratedSource(argc, argv, "tools/gen_half_trace.cpp", [&](std::FILE* file) {
        std::fprintf(file,
                     "// Half-trace rows H(x^(2i+1)) for %u-bit Words, row i at Word i * k.\n"
                     "#include \"field/field_tables.h\"\n\n"
                     "namespace curvehash {\n\n",
                     wordBits);
        bool consistent = true;
        // After one mismatch && skips the remaining tables. The namespace is still closed, and the
        // false result goes back to writeGeneratedSource.
        for (const TableShape& shape : shapes) consistent = consistent && writeTable(file, shape);
        std::fprintf(file, "}  // namespace curvehash\n");
        return consistent;
    });
}
