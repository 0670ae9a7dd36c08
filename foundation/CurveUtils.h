#pragma once
// Least-squares curve fitting over sample points (X[i], Y[i]) and the two small linear-algebra
// routines behind it. Sums are accumulated in extended precision; coefficients are doubles.
//
// The fitting routines never raise for degenerate samples (all X equal, too few distinct X):
// they leave the coefficients they cannot determine unwritten, so callers preset them. They do
// raise for unusable input: a Y array shorter than X, or a zero where a reciprocal or a
// logarithm is taken.
#include <span>

namespace qel {

// Y = A * X + B (A the slope, B the intercept).
void GetLineFun(double& A, double& B, std::span<const double> X, std::span<const double> Y);

// Y = A + B * X + C * X^2.
void GetMultinomial(double& A, double& B, double& C, std::span<const double> X,
                    std::span<const double> Y);

// Y = A + B / X + C / X^2.
void GetInverse(double& A, double& B, double& C, std::span<const double> X,
                std::span<const double> Y);

// Y = A * e^(B * X), fitted on ln|Y|; A takes the sign of Y[0].
void GetPower(double& A, double& B, std::span<const double> X, std::span<const double> Y);

// Y = A * X^B, fitted on ln|X| and ln|Y|.
void GetExp(double& A, double& B, std::span<const double> X, std::span<const double> Y);

// Solves A * X = B (A is N x N, row-major) by Gaussian elimination with row pivoting. A and B
// are changed in place. Answers false, without dividing, when the matrix is singular.
bool gs(int N, std::span<double> A, std::span<double> B, std::span<double> X);

// Forms the normal equations of an M x N system: AtA = transpose(A) * A, AtB = transpose(A) * B.
// Answers 0.
int Mul(int M, int N, std::span<const double> A, std::span<const double> B,
        std::span<double> AtA, std::span<double> AtB);

}  // namespace qel
