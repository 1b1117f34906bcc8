// Every lane half-trace against halfTracePortable one element at a time:
// each path's table entry and, on x86-64, both of clmul256's kernels (GFNI
// and one element at a time, of which the entry serves one), so that a
// processor with GFNI covers the one it does not pick as well. The GFNI
// kernels take eight elements (two groups) at once, so the cases put every
// value in each of eight positions and end on a lone last group too.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "field/clmul/clmul_config.h"
#include "field/field_lanes.h"
#include "field/field_portable.h"
#include "field/field_routines.h"
#include "field_path_support.h"
#include "field_test_support.h"

#if CURVEHASH_HAVE_CLMUL
#include "field/clmul/clmul_paths.h"
#endif

namespace curvehash::test {
namespace {

using HalfTraceLanes = void (*)(LaneGroup*, FieldId, const LaneGroup*, std::size_t);

struct Implementation {
    std::string name;
    HalfTraceLanes routine;  // nullptr: not available here
};

void PrintTo(const Implementation& implementation, std::ostream* os) { *os << implementation.name; }

std::vector<Implementation> implementations() {
    std::vector<Implementation> all;
    for (FieldPath path : allFieldPaths) {
        const FieldRoutines* routines = fieldRoutinesOf(path);
        all.push_back({fieldPathName(path), routines != nullptr ? routines->halfTraceLanes : nullptr});
    }
#if CURVEHASH_HAVE_CLMUL
    all.push_back({"clmul256Gfni", clmul256GfniAvailable() ? clmul256HalfTraceLanesGfni : nullptr});
    all.push_back({"clmul256ByElement", clmul256Available() ? clmul256HalfTraceLanesByElement : nullptr});
#endif
    return all;
}

// Single bits on both sides of every byte boundary (the GFNI kernels' blocks,
// the chunk tables' chunks, limbs and limb pairs), the top bits, and the
// edge values (0, 1, x, x^(m-1), all ones).
std::vector<FieldElement> edgeInputs(const FieldCase& field) {
    std::vector<FieldElement> values = edgeElements(field);
    for (unsigned bit = 7; bit < field.m; bit += 8) {
        values.push_back(monomial(field, bit));
        if (bit + 1 < field.m) values.push_back(monomial(field, bit + 1));
    }
    values.push_back(monomial(field, field.m - 2));
    values.push_back(bitRange(field, 1, field.m));  // all ones but bit 0
    return values;
}

class LaneHalfTrace : public ::testing::TestWithParam<std::tuple<Implementation, FieldCase>> {
protected:
    void SetUp() override {
        routine_ = std::get<0>(GetParam()).routine;
        if (routine_ == nullptr)
            GTEST_SKIP() << std::get<0>(GetParam()).name << " not available on this processor or build";
    }

    const FieldCase& field() const { return std::get<1>(GetParam()); }

    // The values four to a group, the rest of the last group zero, the limbs
    // past the field's pairs a canary.
    std::vector<LaneGroup> pack(const std::vector<FieldElement>& values) const {
        std::vector<LaneGroup> groups((values.size() + laneCount - 1) / laneCount);
        for (LaneGroup& group : groups)
            for (LaneLimb& limb : group.limbs) limb = canaryLimb;
        for (std::size_t e = 0; e < groups.size() * laneCount; ++e) {
            if (e < values.size()) {
                laneLoad(groups[e / laneCount], e % laneCount, field().id, values[e].data());
            } else {
                laneSetSmall(groups[e / laneCount], e % laneCount, field().id, 0);
            }
        }
        return groups;
    }

    // Into separate storage (the input checked unchanged) and over the input.
    void expectMatchesSingles(const std::vector<FieldElement>& values) const {
        const FieldId id = field().id;
        const std::size_t k = field().wordCount;
        const std::vector<LaneGroup> in = pack(values);
        std::vector<LaneGroup> out(in.size()), inPlace = in;
        for (LaneGroup& group : out)
            for (LaneLimb& limb : group.limbs) limb = canaryLimb;
        const std::vector<LaneGroup> kept = in;
        routine_(out.data(), id, in.data(), in.size());
        routine_(inPlace.data(), id, inPlace.data(), inPlace.size());
        for (std::size_t g = 0; g < in.size(); ++g)
            EXPECT_EQ(std::memcmp(&in[g], &kept[g], sizeof(LaneGroup)), 0) << "input group " << g << " changed";
        for (std::size_t e = 0; e < in.size() * laneCount; ++e) {
            const FieldElement input = e < values.size() ? values[e] : FieldElement{};
            FieldElement want{}, work = input, got{};
            halfTracePortable(want.data(), id, work.data());
            laneStore(got.data(), id, out[e / laneCount], e % laneCount);
            EXPECT_EQ(hexWords(got.data(), k), hexWords(want.data(), k))
                << "element " << e << ", half-trace of " << hexWords(input.data(), k);
            laneStore(got.data(), id, inPlace[e / laneCount], e % laneCount);
            EXPECT_EQ(hexWords(got.data(), k), hexWords(want.data(), k)) << "element " << e << " written over its input";
        }
        const std::size_t pairs = fieldLanePairs(id);
        for (const std::vector<LaneGroup>* results : {&out, &inPlace})
            for (const LaneGroup& group : *results) {
                for (std::size_t lane = 0; lane < laneCount; ++lane)
                    EXPECT_EQ(group.limbs[laneLimbIndex(lane, 2 * pairs - 1)], 0u) << "spare limb of lane " << lane;
                for (std::size_t i = pairs * 2 * laneCount; i < std::size(group.limbs); ++i)
                    EXPECT_EQ(group.limbs[i], canaryLimb) << "limb " << i << " past the field's pairs";
            }
    }

    static constexpr LaneLimb canaryLimb = 0xC3A5C3A5C3A5C3A5ull;
    HalfTraceLanes routine_ = nullptr;
};

// The edge inputs after 0 to 7 random elements, so that each meets every
// position of an eight-element block; the counts give both even and odd
// numbers of groups.
TEST_P(LaneHalfTrace, EdgeInputsInEveryPosition) {
    std::mt19937_64 rng(field().m + 11);
    const std::vector<FieldElement> edges = edgeInputs(field());
    for (std::size_t shift = 0; shift < 2 * laneCount; ++shift) {
        SCOPED_TRACE("after " + std::to_string(shift) + " random elements");
        std::vector<FieldElement> values;
        for (std::size_t i = 0; i < shift; ++i) values.push_back(randomElement(rng, field()));
        values.insert(values.end(), edges.begin(), edges.end());
        expectMatchesSingles(values);
    }
}

// Random elements, from none (no group read or written) and one (a lone,
// partly used group) up to several blocks of eight and a lone group after
// them.
TEST_P(LaneHalfTrace, RandomGroups) {
    std::mt19937_64 rng(field().m + 12);
    for (std::size_t count : {0u, 1u, 4u, 5u, 8u, 12u, 8u * 12 + 3}) {
        SCOPED_TRACE(std::to_string(count) + " elements");
        std::vector<FieldElement> values;
        for (std::size_t i = 0; i < count; ++i) values.push_back(randomElement(rng, field()));
        expectMatchesSingles(values);
    }
}

struct ImplementationAndFieldName {
    template <class ParamInfo>
    std::string operator()(const ParamInfo& info) const {
        return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
    }
};

INSTANTIATE_TEST_SUITE_P(Implementations, LaneHalfTrace,
                         ::testing::Combine(::testing::ValuesIn(implementations()), ::testing::ValuesIn(fieldCases)),
                         ImplementationAndFieldName{});

}  // namespace
}  // namespace curvehash::test
