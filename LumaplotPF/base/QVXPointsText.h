#pragma once

#include <string>

class QVXSourceData;

// The text the copy-points commands put on the clipboard: a header line
// "Index" and the channel names, tab-separated; then one line per trace
// point, " <index>" and "\t%.3f" per channel. Volumes are written above the
// trace's smallest volume.
std::string QVXPointsText(const QVXSourceData& trace);
