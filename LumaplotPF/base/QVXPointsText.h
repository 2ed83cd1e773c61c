#pragma once

#include <string>

class QVXSourceData;

// The text the copy-points commands put on the clipboard: a header line
// "Index" and the channel names, tab-separated; then one line per trace
// point, " <index>" and "\t%.3f" per channel. Volumes are written less
// `volumeShift` (L), or above the trace's smallest volume when it is 0.
std::string QVXPointsText(const QVXSourceData& trace, double volumeShift = 0.0);
