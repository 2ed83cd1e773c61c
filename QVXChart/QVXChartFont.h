#pragma once

#include <QFont>

#include <string>

// Fonts named by the screens and print-outs. Faces Debian does not ship map
// to the metric-compatible Liberation fonts, so layouts keep their widths.
class QVXChartFont
{
public:
    // "Arial" and its misspelling "Ariel", "MS Sans Serif" and "Microsoft Sans
    // Serif" give "Liberation Sans"; "Times New Roman" "Liberation Serif";
    // "Courier New" "Liberation Mono"; any other face is kept.
    static QString MapFaceName(const std::string& face);

    // A font from a "face,points[,bold][,italic]" text such as "Ariel,12".
    // A text without a usable size gives the face at 10 points.
    static QFont FromDescription(const std::string& description);
};
