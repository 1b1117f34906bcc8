// Simultaneous inversion: prefix products forward, one inversion, and the
// inverses peeled off backward.
#include "field/field_batch.h"

#include <array>

#include "field/field.h"
#include "field/field_path.h"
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

namespace {

// Elements the portable path inverts in one chain at a time (the hash's
// rounds have at most 128).
constexpr std::size_t maxSingleChainBatch = 128;

// The inverses of the four lanes of `totals`, from one inversion: with
// ab = t0 t1 and cd = t2 t3, (ab cd)^-1 cd = ab^-1, and ab^-1 t1 = t0^-1.
void invertFourLanes(LaneGroup& inverses, const LaneGroup& totals, FieldId field) {
    FieldElement t[laneCount];
    for (std::size_t lane = 0; lane < laneCount; ++lane) laneStore(t[lane].data(), field, totals, lane);
    FieldElement ab, cd, all, inverseAb, inverseCd, single;
    fieldMul(ab.data(), field, t[0].data(), t[1].data());
    fieldMul(cd.data(), field, t[2].data(), t[3].data());
    fieldMul(all.data(), field, ab.data(), cd.data());
    fieldInvert(all.data(), field, all.data());
    fieldMul(inverseAb.data(), field, all.data(), cd.data());
    fieldMul(inverseCd.data(), field, all.data(), ab.data());
    const Word* halfInverse[laneCount] = {inverseAb.data(), inverseAb.data(), inverseCd.data(), inverseCd.data()};
    for (std::size_t lane = 0; lane < laneCount; ++lane) {
        fieldMul(single.data(), field, halfInverse[lane], t[lane ^ 1].data());
        laneLoad(inverses, lane, field, single.data());
    }
}

}  // namespace

void fieldInvertLanes(LaneGroup* inverses, LaneGroup* values, std::size_t count, FieldId field) {
    CURVEHASH_VERIFY_CHECK(fieldIdKnown(field));
    if (count == 0) return;
    const std::size_t groups = invertLanesGroups(count);
    for (std::size_t e = count; e < groups * laneCount; ++e)
        laneSetSmall(values[e / laneCount], e % laneCount, field, 1);

    // The portable path multiplies one element at a time, and a product
    // costs far more there than moving elements out of the lane form: the
    // single chain of fieldInvertBatch makes fewer of them (no padding, no
    // joining of chains).
    if (currentFieldPath() == FieldPath::portable) {
        std::array<FieldElement, maxSingleChainBatch> single, singleInverses;
        for (std::size_t start = 0; start < count; start += maxSingleChainBatch) {
            const std::size_t n = count - start < maxSingleChainBatch ? count - start : maxSingleChainBatch;
            for (std::size_t i = 0; i < n; ++i)
                laneStore(single[i].data(), field, values[(start + i) / laneCount], (start + i) % laneCount);
            fieldInvertBatch(singleInverses.data(), single.data(), n, field);
            for (std::size_t i = 0; i < n; ++i)
                laneLoad(inverses[(start + i) / laneCount], (start + i) % laneCount, field, singleInverses[i].data());
        }
        for (std::size_t e = count; e < groups * laneCount; ++e)
            laneSetSmall(inverses[e / laneCount], e % laneCount, field, 1);
        return;
    }

    // inverses[g] <- values[g] values[g - 2] values[g - 4] ... lane by lane:
    // the even and the odd groups form two chains, so every lanesMul call
    // has two independent groups to work on.
    inverses[0] = values[0];
    inverses[1] = values[1];
    for (std::size_t g = 2; g < groups; g += 2) lanesMul(&inverses[g], field, &inverses[g - 2], &values[g], 2);

    // A zero element makes its chain's total zero and would spoil the
    // chain; no caller in the hash ever passes one, so the rare case takes
    // the plain road, element by element.
    bool anyZero = false;
    for (std::size_t lane = 0; lane < laneCount; ++lane)
        anyZero |= laneIsZero(inverses[groups - 2], lane, field) || laneIsZero(inverses[groups - 1], lane, field);
    if (anyZero) {
        for (std::size_t i = 0; i < groups * laneCount; ++i) {
            FieldElement value;
            laneStore(value.data(), field, values[i / laneCount], i % laneCount);
            fieldInvert(value.data(), field, value.data());
            laneLoad(inverses[i / laneCount], i % laneCount, field, value.data());
        }
        return;
    }

    // running[0] and running[1]: the inverses of the even and the odd
    // chain's products up to the current g, lane by lane; the eight chain
    // totals share one inversion.
    LaneGroup running[2], both;
    lanesMul(&both, field, &inverses[groups - 2], &inverses[groups - 1], 1);
    invertFourLanes(both, both, field);
    lanesMul(&running[0], field, &both, &inverses[groups - 1], 1);
    lanesMul(&running[1], field, &both, &inverses[groups - 2], 1);
    for (std::size_t g = groups - 2; g >= 2; g -= 2) {
        lanesMul(&inverses[g], field, running, &inverses[g - 2], 2);
        lanesMul(running, field, running, &values[g], 2);
    }
    inverses[0] = running[0];
    inverses[1] = running[1];
}

}  // namespace curvehash
