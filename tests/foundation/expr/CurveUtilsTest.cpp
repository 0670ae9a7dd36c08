// Least-squares fits on exact data and the small linear-algebra routines.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "foundation/CurveUtils.h"
#include "platform/core/Exceptions.h"

namespace qel {
namespace {

// The fits accumulate rounding, so results are compared within this distance rather than exactly.
constexpr double kTolerance = 1e-9;

// Evaluates the model at each X, so a fit should give back the coefficients put into it.
std::vector<double> Sample(const std::vector<double>& x, const std::function<double(double)>& f) {
  std::vector<double> y;
  for (double v : x) y.push_back(f(v));
  return y;
}

TEST(CurveFit, LineThroughExactPoints) {
  double a = 0, b = 0;
  // The points lie on y = -2x + 5; a is the slope and b the intercept.
  GetLineFun(a, b, std::vector<double>{0, 1, 2, 3, 4.5}, std::vector<double>{5, 3, 1, -1, -4});
  EXPECT_NEAR(a, -2, kTolerance);
  EXPECT_NEAR(b, 5, kTolerance);
}

TEST(CurveFit, ParabolaAndInverse) {
  const std::vector<double> x{0, 1, 2, 3, 4.5};
  double a = 0, b = 0, c = 0;
  // The constant comes first here, y = a + bx + cx², the reverse of the order in GetLineFun.
  GetMultinomial(a, b, c, x, Sample(x, [](double v) { return 1 + 2 * v + 3 * v * v; }));
  EXPECT_NEAR(a, 1, kTolerance);
  EXPECT_NEAR(b, 2, kTolerance);
  EXPECT_NEAR(c, 3, kTolerance);

  const std::vector<double> nonZero{0.5, 1, 2, 4, 5};
  // The model is a + b/x + c/x², so X must not be 0.
  GetInverse(a, b, c, nonZero, Sample(nonZero, [](double v) { return 4 - 3 / v + 0.5 / (v * v); }));
  EXPECT_NEAR(a, 4, kTolerance);
  EXPECT_NEAR(b, -3, kTolerance);
  EXPECT_NEAR(c, 0.5, kTolerance);
}

TEST(CurveFit, ExponentialAndPowerModels) {
  const std::vector<double> x{0.5, 1, 2, 3, 4};
  double a = 0, b = 0;
  // GetPower fits a·e^(bx), and GetExp below fits a·x^b. Values that are all negative are accepted
  // here and give a negative a.
  GetPower(a, b, x, Sample(x, [](double v) { return -2 * std::exp(0.5 * v); }));
  EXPECT_NEAR(a, -2, kTolerance);
  EXPECT_NEAR(b, 0.5, kTolerance);

  GetExp(a, b, x, Sample(x, [](double v) { return 3 * v * v; }));
  EXPECT_NEAR(a, 3, kTolerance);
  EXPECT_NEAR(b, 2, kTolerance);
}

// Without two different X (three for a parabola) the coefficients cannot be determined; they
// keep what the caller preset, even where rounding leaves the divisor a little off zero.
TEST(CurveFit, DegenerateSamplesLeaveCoefficientsAlone) {
  const std::vector<std::vector<double>> xs{{0.3, 0.3, 0.3}, {7}, {}};
  for (const auto& x : xs) {
    double a = 11, b = 22;
    // Y gets as many values as X, since unequal lengths raise instead of leaving the coefficients
    // alone.
    GetLineFun(a, b, x, std::vector<double>(x.size(), 1.0));
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 22);
    GetPower(a, b, x, std::vector<double>(x.size(), 2.0));
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 22);
  }
  double a = 0, b = 5, c = 7;
  GetMultinomial(a, b, c, std::vector<double>{0.1, 0.3, 0.1, 0.3},
                 std::vector<double>{1, 2, 1, 2});
  EXPECT_EQ(b, 5);
  EXPECT_EQ(c, 7);
}

TEST(CurveFit, UnusableInputRaises) {
  double a = 0, b = 0, c = 0;
  const std::vector<double> x{1, 2, 3};
  // Unequal lengths raise EInvalidOp. So does a zero X for GetExp or a zero Y for GetPower, while
  // a zero X for GetInverse is a division by zero.
  EXPECT_THROW(GetLineFun(a, b, x, std::vector<double>{1, 2}), EInvalidOp);
  EXPECT_THROW(GetInverse(a, b, c, std::vector<double>{1, 0, 2}, x), EZeroDivide);
  EXPECT_THROW(GetExp(a, b, std::vector<double>{1, 0, 2}, x), EInvalidOp);
  EXPECT_THROW(GetPower(a, b, x, std::vector<double>{1, 0, 2}), EInvalidOp);
  // An empty sample raises for the parabola, although GetLineFun and GetPower leave their
  // coefficients untouched for one.
  EXPECT_THROW(GetMultinomial(a, b, c, {}, {}), EZeroDivide);
}

TEST(LinearAlgebra, GaussianEliminationWithPivoting) {
  // The first pivot is 0, so a row exchange is needed.
  std::vector<double> m{0, 2, 1,  //
                        1, 1, 1,  //
                        2, 1, 3};
  std::vector<double> rhs{7, 6, 13};  // solution 1, 2, 3
  std::vector<double> x(3);
  ASSERT_TRUE(gs(3, m, rhs, x));
  EXPECT_NEAR(x[0], 1, kTolerance);
  EXPECT_NEAR(x[1], 2, kTolerance);
  EXPECT_NEAR(x[2], 3, kTolerance);
}

TEST(LinearAlgebra, SingularMatrixAnswersFalseWithoutDividing) {
  // The second row is twice the first, so elimination leaves no usable pivot; gs answers false and
  // x keeps its presets.
  std::vector<double> m{1, 2,  //
                        2, 4};
  std::vector<double> rhs{3, 6};
  std::vector<double> x{-1, -1};
  EXPECT_FALSE(gs(2, m, rhs, x));
  EXPECT_EQ(x, (std::vector<double>{-1, -1}));
  for (double v : m) EXPECT_TRUE(std::isfinite(v));

  // N = 3 needs nine matrix elements, but m holds four.
  EXPECT_THROW(gs(3, m, rhs, x), EInvalidOp);  // arrays too short for N
}

TEST(LinearAlgebra, NormalEquationsSolveALineFit) {
  // Rows (x, 1) for y = 2x + 1 at x = 0, 1, 2.
  const std::vector<double> a{0, 1, 1, 1, 2, 1};
  const std::vector<double> y{1, 3, 5};
  // Mul fills buffers the caller has sized: N*N values for the matrix and N for the right side,
  // with N = 2 columns.
  std::vector<double> ata(4), atb(2), coefficients(2);
  EXPECT_EQ(Mul(3, 2, a, y, ata, atb), 0);
  // The products of the columns are 0+1+4 = 5, 0+1+2 = 3 and 1+1+1 = 3; with y they are 0+3+10 =
  // 13 and 1+3+5 = 9.
  EXPECT_EQ(ata, (std::vector<double>{5, 3, 3, 3}));
  EXPECT_EQ(atb, (std::vector<double>{13, 9}));
  // Subtracting 3a + 3b = 9 from 5a + 3b = 13 leaves 2a = 4, so the slope is 2 and the intercept
  // 1.
  ASSERT_TRUE(gs(2, ata, atb, coefficients));
  EXPECT_NEAR(coefficients[0], 2, kTolerance);
  EXPECT_NEAR(coefficients[1], 1, kTolerance);
}

}  // namespace
}  // namespace qel
