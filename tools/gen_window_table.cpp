// Writes the signed-window tables of fixed-base multiplication as a C++
// source file: for window j of w bits at bit offset o (curve/window_tables.h),
// the entries d * 2^o * G for d = 1 .. 2^(w-1), each an affine point in
// exactly wordCount Words of x, then wordCount Words of lambda = x + y / x.
//
// Window j is built from its base P_j = 2^o G by repeated affine addition
// (d P_j = (d - 1) P_j + P_j), and the next base is 2^w P_j, one doubling of
// its last entry. P_0 is the standard generator, checked first against the
// curve equation and the order n.
//
// Usage: gen_window_table <output.cpp>
#include <cstdio>

#include "curve/curve.h"
#include "curve/curve_constants.h"
#include "curve/on_curve.h"
#include "curve/point_words.h"
#include "field/field.h"
#include "curve/window_tables.h"
#include "tools/curves_without_tables.h"
#include "tools/generated_source.h"

namespace {

using namespace curvehash;

struct TableRecipe {
    const char* name;
    const char* entryCountName;
    const char* wordCountName;
    const WindowLayout* layout;
    CurveParams curve;  // the group law needs no table
    const Point* generator;
};

void writeEntry(std::FILE* out, const Point& entry, const CurveParams* curve) {
    const std::size_t wordCount = curve->wordCount;
    FieldElement lambda{};
    fieldInvert(lambda.data(), curve->field, entry.x.data());
    fieldMul(lambda.data(), curve->field, lambda.data(), entry.y.data());
    wordsXor(lambda.data(), lambda.data(), entry.x.data(), wordCount);
    std::fputs("{", out);
    for (std::size_t i = 0; i < 2 * wordCount; ++i) {
        std::fputs(i % 6 == 0 ? "\n        " : " ", out);
        tools::writeHexLiteral(out, i < wordCount ? entry.x[i] : lambda[i - wordCount], wordBits);
    }
    std::fputs("},\n", out);
}

// The constants agree with each other: G lies on the curve and n G is the
// point at infinity (double-and-add over the bits of n, most significant
// first). A mistyped digit in b, f, n or G stops the build here.
bool constantsAgree(const TableRecipe& recipe) {
    const CurveParams* curve = &recipe.curve;
    const std::size_t k = curve->wordCount;
    if (!pointOnCurve(recipe.generator, curve)) return false;
    Point multiple{};
    for (std::size_t bit = k * wordBits; bit-- > 0;) {
        pointDouble(&multiple, &multiple, curve);
        if ((curve->order[bit / wordBits] >> (bit % wordBits)) & 1) pointAdd(&multiple, &multiple, recipe.generator, curve);
    }
    return isInfinity(&multiple, k);
}

bool writeTable(std::FILE* out, const TableRecipe& recipe) {
    const CurveParams* curve = &recipe.curve;
    if (!constantsAgree(recipe)) {
        std::fprintf(stderr, "%s: the curve constants disagree (G off the curve or n G not infinity)\n", recipe.name);
        return false;
    }
    const WindowLayout& layout = *recipe.layout;
    std::fprintf(out, "\nconst Word %s[%s][2 * %s] = {\n", recipe.name, recipe.entryCountName, recipe.wordCountName);
    Point base = *recipe.generator;
    for (std::size_t j = 0; j < layout.windowCount(); ++j) {
        std::fprintf(out, "  // window %zu: d * 2^%zu G, entries from %zu\n", j, layout.offset(j), layout.first(j));
        Point multiple = base;
        const std::size_t digits = layout.digits(j);
        for (std::size_t d = 1; d <= digits; ++d) {
            // d 2^o G is never infinity nor of order 2 (x = 0): n is odd.
            if (wordsAreZero(multiple.x.data(), curve->wordCount)) return false;
            std::fprintf(out, "  // %zu\n  ", d);
            writeEntry(out, multiple, curve);
            if (d < digits) pointAdd(&multiple, &multiple, &base, curve);
        }
        pointDouble(&base, &multiple, curve);
    }
    std::fputs("};\n", out);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const TableRecipe recipes[] = {
        {"windowTable283", "windowEntries283", "wordCount283", &windowLayout283,
         tools::curveWithoutTables(FieldId::b283), &generator283},
        {"windowTable409", "windowEntries409", "wordCount409", &windowLayout409,
         tools::curveWithoutTables(FieldId::b409), &generator409},
        {"windowTable571", "windowEntries571", "wordCount571", &windowLayout571,
         tools::curveWithoutTables(FieldId::b571), &generator571},
    };
    return tools::writeGeneratedSource(argc, argv, "tools/gen_window_table.cpp", [&](std::FILE* out) {
        std::fprintf(out,
                     "// Signed-window tables for %u-bit Words: entry [first(j) + d - 1] = d 2^offset(j) G.\n"
                     "#include \"curve/window_tables.h\"\n\n"
                     "namespace curvehash {\n",
                     wordBits);
        for (const TableRecipe& recipe : recipes) {
            if (!writeTable(out, recipe)) return false;
        }
        std::fputs("\n}  // namespace curvehash\n", out);
        return true;
    });
}
