// The signed-window tables re-derived with OpenSSL from their rule: the
// entry of digit d of window j is d 2^offset(j) G, the first of each window
// by EC_POINT_mul and the others by repeated EC_POINT_add of that first one,
// each compared with the table's entry (x, lambda) taken back to affine
// coordinates, y = x (lambda + x), by OpenSSL's field product.
#include <string>

#include "curve/window_tables.h"
#include "curve_test_support.h"

namespace curvehash::test {
namespace {

class WindowTableTest : public CurveTest {
protected:
    void SetUp() override {
        CurveTest::SetUp();
        if (IsSkipped()) return;
        poly = newBignum();
        ASSERT_EQ(EC_GROUP_get_curve(group.get(), poly.get(), nullptr, nullptr, ctx.get()), 1);
    }

    // The entry of a window's digit as an affine point: (x, x (lambda + x)).
    Point entry(std::size_t window, std::size_t magnitude) {
        const Word* words = curve->windowTable + (layout().first(window) + magnitude - 1) * 2 * k;
        Bignum x = toBignum(words, k), lambda = toBignum(words + k, k), y = newBignum();
        EXPECT_EQ(BN_GF2m_add(lambda.get(), lambda.get(), x.get()), 1);
        EXPECT_EQ(BN_GF2m_mod_mul(y.get(), x.get(), lambda.get(), poly.get(), ctx.get()), 1);
        Point P{};
        fromBignum(P.x.data(), k, x.get());
        fromBignum(P.y.data(), k, y.get());
        return P;
    }

    const WindowLayout& layout() const { return windowLayoutOf(curve->field); }

    Bignum poly;
};

TEST_P(WindowTableTest, EntryIsDigitTimesTwoToTheOffsetTimesG) {
    EXPECT_EQ(curve->windowCount, layout().windowCount());
    EXPECT_GE(layout().coveredBits(), 4 * curveCase().entries + 2) << "windows cover every accepted scalar";
    // The windows follow each other without gap or overlap.
    for (std::size_t j = 0; j + 1 < layout().windowCount(); ++j)
        EXPECT_EQ(layout().offset(j) + layout().width(j), layout().offset(j + 1)) << "window " << j;
    Bignum scalar = newBignum();
    EcPoint base = newEcPoint(), multiple = newEcPoint();
    for (std::size_t j = 0; j < curve->windowCount; ++j) {
        ASSERT_EQ(BN_set_word(scalar.get(), 1), 1);
        ASSERT_EQ(BN_lshift(scalar.get(), scalar.get(), static_cast<int>(layout().offset(j))), 1);
        ASSERT_EQ(EC_POINT_mul(group.get(), base.get(), scalar.get(), nullptr, nullptr, ctx.get()), 1);
        ASSERT_EQ(EC_POINT_copy(multiple.get(), base.get()), 1);
        for (std::size_t d = 1; d <= layout().digits(j); ++d) {
            ASSERT_FALSE(EC_POINT_is_at_infinity(group.get(), multiple.get())) << "window " << j << ", digit " << d;
            ASSERT_TRUE(samePoint(entry(j, d), toPoint(multiple.get()), k)) << "window " << j << ", digit " << d;
            ASSERT_EQ(EC_POINT_add(group.get(), multiple.get(), multiple.get(), base.get(), ctx.get()), 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Curves, WindowTableTest, ::testing::ValuesIn(curvesOnPortablePath()), curveOnPathName);

}  // namespace
}  // namespace curvehash::test
