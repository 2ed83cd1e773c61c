#pragma once

#include <QRectF>

class QPainter;
struct QVXFVCLiveState;

// The incentive pictures for children: a clown that grows, a rooster that
// walks across, a balloon that inflates until it bursts and a cake whose
// candles go out, each advancing one step of the live state per share of
// the predicted FVC blown.
namespace QVXFVCIncentive
{
void Paint(QPainter& painter, const QRectF& bounds, int graphType, QVXFVCLiveState& live);
}
