// Writes the half-trace tables of the carry-less-multiply backend as a C++
// source file: for each field, row (c, v) is H(v * x^(4c)) for every 4-bit
// chunk c of an element and every chunk value v; for B-283 the same with
// 8-bit chunks, and for B-409 and B-571 the table of the odd bits: row
// (c, v) is the sum of H(x^(2k + 1)) over the set bits j of the 8-bit value
// v, k = 8c + j; where
// H(a) = a + a^4 + a^16 + ... + a^(4^n), n = (m - 1) / 2.
// For the x86-64 GFNI kernels it also writes each field's half-trace of an
// element with bit 0 cleared, or of its gathered odd bits, as a matrix of
// 8x8 bit blocks (the layout of LimbField::blockMatrixLimbs).
//
// H is linear over GF(2), so a row is the sum of H(x^i) over its chunk's set
// bits. H(x^i) comes from the definition for odd i (and i = 0), and as
// H(x^(i/2))^2 for even i, since squaring commutes with the sum. The
// arithmetic is plain bit operations on limb arrays, independent of the
// field code the tables serve.
//
// Usage: gen_half_trace_chunks <output.cpp>
#include <cstdio>
#include <vector>

#include "field/clmul/clmul_fields.h"
#include "tools/generated_source.h"
#include "tools/limb_polynomial.h"

namespace {

using curvehash::clmul::Limb;
using curvehash::tools::addTo;
using curvehash::tools::bitOf;
using curvehash::tools::flipBit;
using curvehash::tools::Poly;
using curvehash::tools::timesX;

// Squaring is linear: a^2 is the sum of x^(2b) mod f over the set bits b of a.
template <class Field>
class Squarer {
public:
    Squarer() : squares_(Field::m) {
        Poly power{};  // x^(2b) mod f
        power[0] = 1;
        for (unsigned b = 0; b < Field::m; ++b) {
            squares_[b] = power;
            timesX<Field>(power);
            timesX<Field>(power);
        }
    }
    Poly operator()(const Poly& a) const {
        Poly result{};
        for (unsigned b = 0; b < Field::m; ++b)
            if (bitOf(a, b)) addTo(result, squares_[b]);
        return result;
    }

private:
    std::vector<Poly> squares_;
};

enum class Layout { nibbles, bytes, oddBytes, blockMatrix };

// Block (i, j) as GF2P8AFFINEQB's matrix: byte 7 - r holds, in bit s, bit
// 8i + r of the image of x^e for input bit 8j + s: e = 8j + s, where bit 0
// of the input is not part of the map (its column is zero) as in the
// half-trace routines; or, over the gathered odd bits, e = 2(8j + s) + 1.
template <class Field>
std::vector<Limb> blockMatrix(const std::vector<Poly>& images) {
    std::vector<Limb> table(Field::blockMatrixLimbs, 0);
    for (unsigned j = 0; j < Field::blockColumns; ++j)
        for (unsigned i = 0; i < 8 * Field::blockRowGroups; ++i) {
            Limb block = 0;
            for (unsigned r = 0; r < 8; ++r)
                for (unsigned s = 0; s < 8; ++s) {
                    const unsigned bit = 8 * j + s, out = 8 * i + r;
                    const unsigned in = Field::blockMatrixOfOddBits ? 2 * bit + 1 : bit;
                    if (in == 0 || in >= Field::m || out >= Field::m || !bitOf(images[in], out)) continue;
                    block |= Limb{1} << (8 * (7 - r) + s);
                }
            table[(std::size_t{j} * Field::blockRowGroups + i / 8) * 8 + i % 8] = block;
        }
    return table;
}

template <class Field, Layout Rows>
std::vector<Limb> buildTable() {
    const Squarer<Field> square;
    constexpr unsigned n = (Field::m - 1) / 2;
    std::vector<Poly> images(Field::m);  // images[i] = H(x^i)
    for (unsigned i = 0; i < Field::m; ++i) {
        if (i > 0 && i % 2 == 0) {
            images[i] = square(images[i / 2]);
            continue;
        }
        Poly term{};
        flipBit(term, i);
        Poly sum = term;
        for (unsigned j = 0; j < n; ++j) {
            term = square(square(term));
            addTo(sum, term);
        }
        images[i] = sum;
    }

    if constexpr (Rows == Layout::blockMatrix) {
        return blockMatrix<Field>(images);
    } else if constexpr (Rows == Layout::oddBytes) {
        return curvehash::tools::oddByteTable<Field>(images);
    } else {
        return curvehash::tools::chunkTable<Field, Rows == Layout::bytes ? 8 : 4>(images);
    }
}

template <class Field, Layout Rows = Layout::nibbles>
void writeTable(std::FILE* out, const char* name) {
    const std::vector<Limb> table = buildTable<Field, Rows>();
    std::fprintf(out, "\nalignas(64) const Limb %s[%zu] = {\n", name, table.size());
    curvehash::tools::writeHexLiterals(out, table, 64, 6);
    std::fprintf(out, "\n};\n");
}

}  // namespace

int main(int argc, char** argv) {
    return curvehash::tools::writeGeneratedSource(argc, argv, "tools/gen_half_trace_chunks.cpp", [](std::FILE* out) {
        std::fprintf(out,
                     "#include \"field/clmul/clmul_config.h\"\n\n"
                     "#if CURVEHASH_HAVE_CARRYLESS\n"
                     "#include \"field/clmul/half_trace_chunk_tables.h\"\n\n"
                     "namespace curvehash::clmul {\n");
        using namespace curvehash::clmul;
        writeTable<LimbField283>(out, "halfTraceChunkTable283");
        writeTable<LimbField409>(out, "halfTraceChunkTable409");
        writeTable<LimbField571>(out, "halfTraceChunkTable571");
        writeTable<LimbField283, Layout::bytes>(out, "halfTraceByteTable283");
        writeTable<LimbField409, Layout::oddBytes>(out, "halfTraceOddTable409");
        writeTable<LimbField571, Layout::oddBytes>(out, "halfTraceOddTable571");
        std::fprintf(out, "\n#if CURVEHASH_HAVE_CLMUL\n");
        writeTable<LimbField283, Layout::blockMatrix>(out, "halfTraceBlockMatrix283");
        writeTable<LimbField409, Layout::blockMatrix>(out, "halfTraceBlockMatrix409");
        writeTable<LimbField571, Layout::blockMatrix>(out, "halfTraceBlockMatrix571");
        std::fprintf(out, "#endif\n");
        std::fprintf(out, "\n}  // namespace curvehash::clmul\n#endif\n");
        return true;
    });
}
