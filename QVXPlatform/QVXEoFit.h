#pragma once

// Least-squares fits of the suite's equations to lists of points. A fit is an
// integer handle made from an equation text and the points; its parameters are
// the names used in the text. Per fit: create, check EoFitErrNo, set initial
// values, optimise (on failure read the reason), read the parameters and the
// residual sum of squares, close. A handle is closed even when its creation
// failed. Handles may be used from several threads, each handle by one.
//
// Equations known (blanks do not matter, "log" is the natural logarithm):
//   "y = a * log(x) + b;"          "y = a * x^2 + b * x + c;"   "y = a * x + b;"
//   "y = b1 + b2 * x;"             "y = b1 + b2 * exp(x);"      "y = b1 + b2 * exp(-x);"
//   "y = 1 / (b1 + b2 / x);"       "y = b1 * x ^ b2;"           "y = b1 * b2 ^ x;"
//   "y = b1 + b2 * x ^ 2;"         "y = b1 + b2 * x ^ 2 + b3 * x ^ 3;"
// Any other text is refused. Parameters not given an initial value start at 1.

// A handle, also when the equation or the points are refused: EoFitErrNo and
// EoFitErrStr then give the reason, and every later call on it fails the same.
int EoFitEqCreate(const char* equation, const double* x, const double* y, int pointCount);

// 0 when the last operation on the handle succeeded.
int EoFitErrNo(int handle);

// The reason of the last failure as a zero-terminated text, cut to fit the
// buffer; empty when there is none.
void EoFitErrStr(int handle, char* buffer, int bufferSize);

void EoFitEqSetInitialValue(int handle, const char* name, double value);

// Non-zero when the fit converged. A failed fit leaves no values: parameters
// and the residual sum of squares then read as NaN.
int EoFitOptimize(int handle);

void EoFitEqGetParam(int handle, const char* name, double* value);

void EoFitGetResidualSumOfSquares(int handle, double* value);

void EoFitClose(int handle);
