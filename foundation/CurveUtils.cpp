// Least-squares fitting. Sums run in long double (the extended format where the processor has
// one) so that exact data gives exact coefficients; the coefficients are stored as doubles.
#include "foundation/CurveUtils.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "platform/core/Exceptions.h"

namespace qel {

namespace {

using Real = long double;

void CheckSamples(std::span<const double> X, std::span<const double> Y) {
  if (Y.size() < X.size()) {
    throw EInvalidOp(QStringLiteral("Curve fitting needs a Y value for each of the %1 X values.")
                         .arg(X.size()));
  }
}

// How many different values X holds, counting no further than `limit`.
size_t DistinctValues(std::span<const double> X, size_t limit) {
  std::vector<double> seen;
  for (double x : X) {
    if (std::find(seen.begin(), seen.end(), x) == seen.end()) {
      seen.push_back(x);
      if (seen.size() == limit) break;
    }
  }
  return seen.size();
}

// A guarded quotient: false (and nothing stored) when the division has no finite result.
bool Divide(Real dividend, Real divisor, Real& result) {
  if (divisor == 0) return false;
  const Real quotient = dividend / divisor;
  if (!std::isfinite(quotient)) return false;
  result = quotient;
  return true;
}

// The straight line through the samples; false when it is not determined (fewer than two
// different X), in which case neither coefficient is touched.
bool FitLine(double& slope, double& intercept, std::span<const double> X,
             std::span<const double> Y) {
  Real sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = 0; i < X.size(); ++i) {
    const Real x = X[i];
    sx += x;
    sy += Y[i];
    sxx += x * x;
    sxy += x * Y[i];
  }
  // With all X equal the divisor is zero in exact arithmetic but rounding may leave a tiny
  // remainder, which would produce huge coefficients: test the data instead.
  if (DistinctValues(X, 2) < 2) return false;
  const Real n = static_cast<Real>(X.size());
  Real b = 0;
  if (!Divide(sxy * sx - sy * sxx, sx * sx - n * sxx, b)) return false;
  intercept = static_cast<double>(b);
  Real a = 0;
  if (!Divide(sxy - sx * b, sxx, a)) return false;
  slope = static_cast<double>(a);
  return true;
}

// Takes the logarithm of |value|; a zero has none.
Real LogOfMagnitude(double value) {
  if (value == 0) throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
  return std::log(std::fabs(static_cast<Real>(value)));
}

std::vector<double> LogsOf(std::span<const double> values) {
  std::vector<double> logs(values.size());
  std::transform(values.begin(), values.end(), logs.begin(),
                 [](double v) { return static_cast<double>(LogOfMagnitude(v)); });
  return logs;
}

void CheckSize(std::span<const double> values, size_t needed, const char* what) {
  if (values.size() < needed) {
    throw EInvalidOp(QStringLiteral("%1 holds %2 values where %3 are needed.")
                         .arg(QLatin1String(what))
                         .arg(values.size())
                         .arg(needed));
  }
}

}  // namespace

void GetLineFun(double& A, double& B, std::span<const double> X, std::span<const double> Y) {
  CheckSamples(X, Y);
  FitLine(A, B, X, Y);
}

void GetMultinomial(double& A, double& B, double& C, std::span<const double> X,
                    std::span<const double> Y) {
  CheckSamples(X, Y);
  Real sx = 0, sy = 0, sxx = 0, sxy = 0, sx3 = 0, sx4 = 0, sx2y = 0;
  for (size_t i = 0; i < X.size(); ++i) {
    const Real x = X[i];
    const Real y = Y[i];
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
    sx3 += x * x * x;
    sx4 += x * x * x * x;
    sx2y += x * x * y;
  }
  const Real n = static_cast<Real>(X.size());
  if (n == 0) throw EZeroDivide(QStringLiteral("Floating point division by zero"));
  // A parabola needs three different X; with fewer the system is singular and rounding alone
  // decides the quotients, so they are not taken.
  if (DistinctValues(X, 3) == 3) {
    const Real p1 = sx * sx3 - sxx * sxx;
    const Real p2 = sx * sx4 - sxx * sx3;
    const Real p3 = sx2y * sx - sxy * sxx;
    const Real p4 = n * sxx - sx * sx;
    const Real p5 = n * sx3 - sxx * sx;
    const Real p6 = n * sxy - sy * sx;
    Real c = 0;
    if (Divide(p1 * p6 - p3 * p4, p1 * p5 - p2 * p4, c)) {
      C = static_cast<double>(c);
      Real b = 0;
      if (Divide(p3 - p2 * c, p1, b)) B = static_cast<double>(b);
    }
  }
  A = static_cast<double>((sy - sxx * C - sx * B) / n);
}

void GetInverse(double& A, double& B, double& C, std::span<const double> X,
                std::span<const double> Y) {
  CheckSamples(X, Y);
  std::vector<double> inverse(X.size());
  for (size_t i = 0; i < X.size(); ++i) {
    if (X[i] == 0) throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    inverse[i] = static_cast<double>(1 / static_cast<Real>(X[i]));
  }
  GetMultinomial(A, B, C, inverse, Y.first(X.size()));
}

void GetPower(double& A, double& B, std::span<const double> X, std::span<const double> Y) {
  CheckSamples(X, Y);
  double intercept = 0;
  if (FitLine(B, intercept, X, LogsOf(Y.first(X.size())))) {
    A = static_cast<double>(std::exp(static_cast<Real>(intercept)));
    if (Y[0] < 0) A = -A;
  }
}

void GetExp(double& A, double& B, std::span<const double> X, std::span<const double> Y) {
  CheckSamples(X, Y);
  double intercept = 0;
  if (FitLine(B, intercept, LogsOf(X), LogsOf(Y.first(X.size())))) {
    A = static_cast<double>(std::exp(static_cast<Real>(intercept)));
  }
}

bool gs(int N, std::span<double> A, std::span<double> B, std::span<double> X) {
  if (N < 0) N = 0;
  const auto n = static_cast<size_t>(N);
  CheckSize(A, n * n, "The matrix");
  CheckSize(B, n, "The right-hand side");
  CheckSize(X, n, "The solution");
  const auto at = [&](size_t row, size_t column) -> double& { return A[row * n + column]; };
  std::vector<size_t> p(n);
  std::iota(p.begin(), p.end(), size_t{0});
  for (size_t k = 0; k < n; ++k) {
    size_t pivot = k;
    for (size_t i = k + 1; i < n; ++i) {
      if (std::fabs(at(p[i], k)) > std::fabs(at(p[pivot], k))) pivot = i;
    }
    // A singular matrix: stop before any division by the zero pivot.
    if (at(p[pivot], k) == 0) return false;
    std::swap(p[k], p[pivot]);
    const size_t top = p[k];
    for (size_t i = k + 1; i < n; ++i) {
      const size_t r = p[i];
      const double f = -at(r, k) / at(top, k);
      at(r, k) = f;
      for (size_t j = k + 1; j < n; ++j) at(r, j) += f * at(top, j);
      B[r] += f * B[top];
    }
  }
  for (size_t i = n; i-- > 0;) {
    Real sum = B[p[i]];
    for (size_t j = i + 1; j < n; ++j) sum -= static_cast<Real>(at(p[i], j)) * X[j];
    X[i] = static_cast<double>(sum / at(p[i], i));
  }
  return true;
}

int Mul(int M, int N, std::span<const double> A, std::span<const double> B,
        std::span<double> AtA, std::span<double> AtB) {
  const auto m = static_cast<size_t>(std::max(M, 0));
  const auto n = static_cast<size_t>(std::max(N, 0));
  CheckSize(A, m * n, "The matrix");
  CheckSize(B, m, "The right-hand side");
  CheckSize(AtA, n * n, "The product matrix");
  CheckSize(AtB, n, "The product vector");
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < n; ++j) {
      Real sum = 0;
      for (size_t k = 0; k < m; ++k) sum += static_cast<Real>(A[k * n + i]) * A[k * n + j];
      AtA[i * n + j] = static_cast<double>(sum);
    }
    Real sum = 0;
    for (size_t k = 0; k < m; ++k) sum += static_cast<Real>(A[k * n + i]) * B[k];
    AtB[i] = static_cast<double>(sum);
  }
  return 0;
}

}  // namespace qel
