// Simultaneous inversion: prefix products forward, one inversion, and the
// inverses peeled off backward.
#include "field/field_batch.h"

#include "field/field.h"
#include "field/verify.h"

namespace curvehash {
namespace {

bool isZero(const FieldElement& value, std::size_t wordCount) {
    Word any = 0;
    for (std::size_t i = 0; i < wordCount; ++i) any |= value[i];
    return any == 0;
}

void copyElement(FieldElement& out, const FieldElement& value, std::size_t wordCount) {
    for (std::size_t i = 0; i < wordCount; ++i) out[i] = value[i];
}

}  // namespace

void fieldInvertBatch(FieldElement* inverses, const FieldElement* values, std::size_t count, FieldId field) {
    const std::size_t wordCount = fieldWordCount(field);
    // inverses[i] first holds the product of the non-zero values[0..i]; a
    // zero element is left out of the product, as if it were 1. `first` is
    // the first non-zero element: the products start there.
    CURVEHASH_VERIFY_CHECK(fieldIdKnown(field));
    std::size_t first = 0;
    while (first < count && isZero(values[first], wordCount)) {
        for (std::size_t w = 0; w < wordCount; ++w) inverses[first][w] = 0;
        ++first;
    }
    if (first == count) return;
    copyElement(inverses[first], values[first], wordCount);
    std::size_t last = first;  // the last non-zero element seen
    for (std::size_t i = first + 1; i < count; ++i) {
        if (isZero(values[i], wordCount)) continue;
        fieldMul(inverses[i].data(), field, inverses[last].data(), values[i].data());
        last = i;
    }

    // running = (values[first] ... values[i])^-1, for the current i.
    FieldElement running;
    fieldInvert(running.data(), field, inverses[last].data());
    for (std::size_t i = count; i-- > first + 1;) {
        if (isZero(values[i], wordCount)) {
            for (std::size_t w = 0; w < wordCount; ++w) inverses[i][w] = 0;
            continue;
        }
        // The previous non-zero element's prefix product sits at the
        // nearest non-zero index below i.
        std::size_t previous = i - 1;
        while (isZero(values[previous], wordCount)) --previous;
        fieldMul(inverses[i].data(), field, running.data(), inverses[previous].data());
        fieldMul(running.data(), field, running.data(), values[i].data());
    }
    copyElement(inverses[first], running, wordCount);
}

}  // namespace curvehash
