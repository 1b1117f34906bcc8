// Writes the multi-squaring tables of the carry-less-multiply field backend
// as a C++ source file: for each field and each table length l, row (c, v)
// is (v * x^(4c))^(2^l) mod f for every 4-bit chunk c of an element and
// every chunk value v.
//
// Squaring is linear over GF(2), so (x^i)^(2^l) = (x^(2^l))^i: the image of
// each basis power is the previous one times X = x^(2^l), and a row is the
// sum of the images of its chunk's set bits. The arithmetic here is plain
// shift-and-add on limb arrays, independent of the kernels it feeds.
//
// Usage: gen_multi_square <output.cpp>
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

// a * b mod f, both reduced: Horner over the bits of b from the top.
template <class Field>
Poly mulMod(const Poly& a, const Poly& b) {
    Poly result{};
    for (unsigned i = Field::m; i-- > 0;) {
        timesX<Field>(result);
        if (bitOf(b, i))
            addTo(result, a);
    }
    return result;
}

template <class Field>
std::vector<Limb> buildTable(unsigned length) {
    Poly frobenius{};  // x^(2^length)
    flipBit(frobenius, 1);
    for (unsigned i = 0; i < length; ++i) frobenius = mulMod<Field>(frobenius, frobenius);

    std::vector<Poly> images(Field::m);  // images[i] = (x^i)^(2^length)
    images[0][0] = 1;
    for (unsigned i = 1; i < Field::m; ++i) images[i] = mulMod<Field>(images[i - 1], frobenius);

    return curvehash::tools::chunkTable<Field>(images);
}

template <class Field>
void writeTables(std::FILE* out, const char* name) {
    constexpr auto lengths = curvehash::clmul::multiSquareTableLengths<Field>();
    std::fprintf(out, "\n// Lengths:");
    for (unsigned length : lengths) std::fprintf(out, " %u", length);
    std::fprintf(out, "\nalignas(64) const Limb %s[%zu][%zu] = {\n", name, lengths.size(),
                 Field::tableLimbs);
    for (unsigned length : lengths) {
        const std::vector<Limb> table = buildTable<Field>(length);
        std::fprintf(out, "{\n");
        curvehash::tools::writeHexLiterals(out, table, 64, 6);
        std::fprintf(out, "\n},\n");
    }
    std::fprintf(out, "};\n");
}

}  // namespace

int main(int argc, char** argv) {
    return curvehash::tools::writeGeneratedSource(argc, argv, "tools/gen_multi_square.cpp", [](std::FILE* out) {
        std::fprintf(out,
                     "#include \"field/clmul/clmul_config.h\"\n\n"
                     "#if CURVEHASH_HAVE_CARRYLESS\n"
                     "#include \"field/clmul/multi_square_tables.h\"\n\n"
                     "namespace curvehash::clmul {\n");
        using namespace curvehash::clmul;
        writeTables<LimbField283>(out, "multiSquareTables283");
        writeTables<LimbField409>(out, "multiSquareTables409");
        writeTables<LimbField571>(out, "multiSquareTables571");
        std::fprintf(out, "\n}  // namespace curvehash::clmul\n#endif\n");
        return true;
    });
}
