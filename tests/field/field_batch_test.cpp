// Batched inversion against one fieldInvert per element: single elements,
// zeros anywhere in a batch (alone, first, last, in runs), random batches of
// assorted sizes, on every path and field. Words above the word count carry
// a canary that must survive in the results.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "field/field.h"
#include "field/field_batch.h"
#include "field_test_support.h"

namespace curvehash::test {
namespace {

class FieldBatch : public ::testing::TestWithParam<std::tuple<FieldPath, FieldCase>> {
protected:
    void SetUp() override {
        if (!path_.active()) GTEST_SKIP() << fieldPathName(std::get<0>(GetParam())) << " path not available here";
    }

    const FieldCase& field() const { return std::get<1>(GetParam()); }

    // Invert `values` as one batch and each element alone; they must agree.
    void expectBatchMatchesSingles(const std::vector<FieldElement>& values) const {
        const std::size_t k = field().wordCount;
        std::vector<FieldElement> inverses(values.size());
        for (FieldElement& out : inverses) out.fill(canaryWord);
        fieldInvertBatch(inverses.data(), values.data(), values.size(), field().id);
        for (std::size_t i = 0; i < values.size(); ++i) {
            FieldElement single{};
            fieldInvert(single.data(), field().id, values[i].data());
            EXPECT_EQ(hexWords(inverses[i].data(), k), hexWords(single.data(), k)) << "element " << i;
            EXPECT_TRUE(canaryIntact(inverses[i].data(), k, inverses[i].size())) << "element " << i;
        }
    }

    FieldElement zero() const {
        FieldElement z{};
        fillAbove(z.data(), field().wordCount, z.size());
        return z;
    }

    FieldPathScope path_{std::get<0>(GetParam())};
};

TEST_P(FieldBatch, SingleElements) {
    for (const FieldElement& value : edgeElements(field())) expectBatchMatchesSingles({value});
    expectBatchMatchesSingles({});
}

TEST_P(FieldBatch, ZerosDoNotSpoilTheOthers) {
    std::mt19937_64 rng(field().m + 1);
    auto r = [&] { return randomElement(rng, field()); };
    const FieldElement z = zero();
    const std::vector<std::vector<FieldElement>> batches = {
        {z, z, z},
        {z, r()},
        {r(), z},
        {z, r(), z, z, r(), r(), z},
        {r(), z, z, z, r()},
    };
    for (const auto& batch : batches) expectBatchMatchesSingles(batch);
}

TEST_P(FieldBatch, RandomBatchesWithEdgeValues) {
    std::mt19937_64 rng(field().m + 2);
    for (std::size_t size : {2u, 3u, 17u, 96u, 200u}) {
        SCOPED_TRACE(size);
        std::vector<FieldElement> batch;
        for (std::size_t i = 0; i < size; ++i) batch.push_back(randomElement(rng, field()));
        // The edge values (zero among them) at random places.
        for (const FieldElement& edge : edgeElements(field())) batch[rng() % size] = edge;
        expectBatchMatchesSingles(batch);
    }
}

INSTANTIATE_TEST_SUITE_P(PathsAndFields, FieldBatch,
                         ::testing::Combine(::testing::ValuesIn(allFieldPaths), ::testing::ValuesIn(fieldCases)),
                         PathAndFieldName{});

}  // namespace
}  // namespace curvehash::test
