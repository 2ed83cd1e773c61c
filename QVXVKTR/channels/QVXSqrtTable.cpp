/*
 * Expands a short list of shape points into a full table of factors and turns a table into model
 * points. The default factors are built once, at the first call, and handed out by reference; each
 * new table is filled from them.
 */
#include "QVXSqrtTable.h"

#include "QVXChanModel.h"

#include <utility>

namespace
{
// Known points of the built-in table (index, factor); between them the
// factor runs linearly, outside them it is 1.0.
constexpr std::pair<int, double> SHAPE_POINTS[] = {
    {405, 1.0},         {406, 0.999988889}, {450, 0.997644444}, {490, 0.985411111}, {500, 0.969622222},
    {505, 0.945455556}, {510, 0.800611111}, {511, 0.5978},      {512, 0.6},         {513, 0.872511111},
    {514, 0.902122222}, {520, 0.961311111}, {524, 0.978311111}, {530, 0.986588889}, {560, 0.996955556},
    {600, 0.999755556}, {621, 0.999988889}, {622, 1.0}};

std::vector<double> BuildDefaultFactors()
{
    std::vector<double> factors(QVXSqrtTable::DEFAULT_COUNT, 1.0);
    for (size_t k = 0; k + 1 < std::size(SHAPE_POINTS); ++k)
    {
        auto [i0, f0] = SHAPE_POINTS[k];
        auto [i1, f1] = SHAPE_POINTS[k + 1];
        // Indices must rise strictly, or the division would be by zero, and stay below
        // DEFAULT_COUNT. Index 428, halfway between 406 and 450, gets about 0.99882. Neighbouring
        // segments share an index, and the later one writes its listed factor there.
        for (int i = i0; i <= i1; ++i)
            factors[size_t(i)] = f0 + (f1 - f0) * (i - i0) / (i1 - i0);
    }
    return factors;
}
} // namespace

QVXSqrtTable::QVXSqrtTable()
{
    Setup(DEFAULT_COUNT, -10.0, 10.0);
    CopyFrom(DefaultFactors());
}

QVXSqrtTable::~QVXSqrtTable() = default;

const std::vector<double>& QVXSqrtTable::DefaultFactors()
{
    static const std::vector<double> factors = BuildDefaultFactors();
    return factors;
}

void QVXSqrtTable::FillChanModel(QVXChanModel& model) const
{
    model.RemoveAllPoints();
    // A zero scale would give infinite or NaN volts, so the model stays empty.
    if (GetScale() == 0.0)
        return;
    for (int i = 0; i < GetSize(); ++i)
    {
        double x = i / GetScale() + GetLowerBound();
        model.AddPoint(Get(i) * x, x);
    }
}
