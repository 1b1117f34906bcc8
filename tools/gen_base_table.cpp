// Writes the fixed-base tables of the three curves as a C++ source file:
// entry 0 is the generator G, entry j + 1 is entry j doubled four times with
// pointDouble, so entry j = 16^j * G. Every entry is written as a full Point,
// the Words above the curve's wordCount zero.
//
// Usage: gen_base_table <output.cpp>
#include <cstdio>

#include "curve/curve.h"
#include "curve/curve_constants.h"
#include "tools/curves_without_tables.h"
#include "tools/generated_source.h"

namespace {

using namespace curvehash;

struct TableRecipe {
    const char* name;
    const char* entriesName;
    std::size_t entries;
    CurveParams curve;  // the group law needs no table
    const Point* generator;
};

// One FieldElement as a braced list, four Words to a line.
void writeElement(std::FILE* out, const FieldElement& element) {
    std::fputs("{{", out);
    for (std::size_t i = 0; i < element.size(); ++i) {
        std::fputs(i % 4 == 0 ? "\n        " : " ", out);
        tools::writeHexLiteral(out, element[i], wordBits);
    }
    std::fputs("}}", out);
}

void writeTable(std::FILE* out, const TableRecipe& recipe) {
    std::fprintf(out, "\nconst Point %s[%s] = {\n", recipe.name, recipe.entriesName);
    Point entry = *recipe.generator;
    for (std::size_t j = 0; j < recipe.entries; ++j) {
        std::fprintf(out, "    // 16^%zu G\n    {", j);
        writeElement(out, entry.x);
        std::fputs(",\n     ", out);
        writeElement(out, entry.y);
        std::fputs("},\n", out);
        if (j + 1 == recipe.entries) break;
        for (int d = 0; d < 4; ++d) pointDouble(&entry, &entry, &recipe.curve);
    }
    std::fputs("};\n", out);
}

}  // namespace

int main(int argc, char** argv) {
    const TableRecipe recipes[] = {
        {"baseTable283", "baseTableEntries283", baseTableEntries283,
         tools::curveWithoutTables(FieldId::b283), &generator283},
        {"baseTable409", "baseTableEntries409", baseTableEntries409,
         tools::curveWithoutTables(FieldId::b409), &generator409},
        {"baseTable571", "baseTableEntries571", baseTableEntries571,
         tools::curveWithoutTables(FieldId::b571), &generator571},
    };
    return tools::writeGeneratedSource(argc, argv, "tools/gen_base_table.cpp", [&](std::FILE* out) {
        std::fprintf(out,
                     "// Fixed-base tables for %u-bit Words: entry j = 16^j G.\n"
                     "#include \"curve/base_tables.h\"\n\n"
                     "namespace curvehash {\n",
                     wordBits);
        for (const TableRecipe& recipe : recipes) writeTable(out, recipe);
        std::fputs("\n}  // namespace curvehash\n", out);
        return true;
    });
}
