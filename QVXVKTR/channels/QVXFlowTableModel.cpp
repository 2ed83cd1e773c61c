/*
 * Fills the model's points at steps of 0.05, either as the identity or by linear interpolation in
 * one of four curves chosen by the hardware type. The constructor does all the work in one
 * ascending pass over the rows.
 */
#include "QVXFlowTableModel.h"

#include <array>
#include <cstddef>

namespace
{
// Known rows (row, curve 1..4); between them each curve runs linearly.
struct Row
{
    int row;
    std::array<double, 4> curves;
};
// Rows must ascend and start at 0. The last one has to reach the final point, as the search in the
// constructor has no other end.
constexpr Row KNOWN_ROWS[] = {
    {0, {0.0, 0.0, 0.0, 0.0}},
    {1, {0.006157009, 0.009, 0.011, 0.012}},
    {20, {0.11325938, 0.161, 0.21, 0.21}},
    {40, {0.20801454, 0.295, 0.383, 0.381}},
    {60, {0.2878, 0.407, 0.527, 0.521}},
    {80, {0.35615031, 0.502, 0.649, 0.638}},
    {100, {0.4166, 0.585, 0.755, 0.739}},
    {160, {0.57225215, 0.798, 1.023, 0.998}},
    {200, {0.6605, 0.919, 1.172, 1.145}},
    {240, {0.7401311, 1.028, 1.304, 1.277}},
    {280, {0.81433569, 1.131, 1.424, 1.397}},
    {320, {0.88630402, 1.234, 1.535, 1.505}},
};

// The curve of a type, -1 for the identity.
int CurveOf(int hwType)
{
    switch (hwType)
    {
    case 33:
    case 34:
    case 51:
    case 52:
        return 0;
    case 43:
    case 44:
    case 57:
    case 58:
        return 1;
    case 32:
    case 65:
        return 2;
    case 49:
        return 3;
    default:
        return -1;
    }
}
} // namespace

QVXFlowTableModel::QVXFlowTableModel(int hwType)
{
    int curve = CurveOf(hwType);
    std::size_t segment = 0;
    for (int row = 0; row < POINT_COUNT; ++row)
    {
        double x = row * 0.05;
        if (curve < 0)
        {
            AddPoint(x, x);
            continue;
        }
        // The segment only moves forward because rows ascend; a row that equals a known one ends
        // its segment and gets that value exactly.
        while (KNOWN_ROWS[segment + 1].row < row)
            ++segment;
        const Row& a = KNOWN_ROWS[segment];
        const Row& b = KNOWN_ROWS[segment + 1];
        double ya = a.curves[std::size_t(curve)];
        double yb = b.curves[std::size_t(curve)];
        // Row 30 of the first curve lies halfway between rows 20 and 40: 0.11325938 + 0.09475516 *
        // 10 / 20 = 0.16063696, at x = 1.5.
        AddPoint(x, ya + (yb - ya) * (row - a.row) / (b.row - a.row));
    }
}
