// Simultaneous inversion: prefix products forward, one inversion, and the
// inverses peeled off backward.
#include "field/field_batch.h"

#include "field/field.h"
#include "field/verify.h"

namespace curvehash {

void fieldInvertBatch(FieldElement* inverses, const FieldElement* values, std::size_t count, FieldId field) {
    const std::size_t wordCount = fieldWordCount(field);
    // inverses[i] first holds the product of the non-zero values[0..i]; a
    // zero element is left out of the product, as if it were 1. `first` is
    // the first non-zero element: the products start there.
    CURVEHASH_VERIFY_CHECK(fieldIdKnown(field));
    std::size_t first = 0;
    while (first < count && wordsAreZero(values[first].data(), wordCount)) {
        clearWords(inverses[first].data(), wordCount);
        ++first;
    }
    if (first == count) return;
    copyWords(inverses[first].data(), values[first].data(), wordCount);
    std::size_t last = first;  // the last non-zero element seen
    for (std::size_t i = first + 1; i < count; ++i) {
        if (wordsAreZero(values[i].data(), wordCount)) continue;
        fieldMul(inverses[i].data(), field, inverses[last].data(), values[i].data());
        last = i;
    }

    // running = (values[first] ... values[i])^-1, for the current i.
    FieldElement running;
    fieldInvert(running.data(), field, inverses[last].data());
    for (std::size_t i = count; i-- > first + 1;) {
        if (wordsAreZero(values[i].data(), wordCount)) {
            clearWords(inverses[i].data(), wordCount);
            continue;
        }
        // The previous non-zero element's prefix product sits at the
        // nearest non-zero index below i.
        std::size_t previous = i - 1;
        while (wordsAreZero(values[previous].data(), wordCount)) --previous;
        fieldMul(inverses[i].data(), field, running.data(), inverses[previous].data());
        fieldMul(running.data(), field, running.data(), values[i].data());
    }
    copyWords(inverses[first].data(), running.data(), wordCount);
}

}  // namespace curvehash
