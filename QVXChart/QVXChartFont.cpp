/*
 * Turns a comma-separated font text into a QFont. FromDescription splits the text, passes the
 * first part through MapFaceName and reads the size and attributes from the rest.
 */
#include "QVXChartFont.h"

#include <QStringList>

#include <cstdlib>

namespace
{
const double DEFAULT_POINT_SIZE = 10.0;

struct FaceMapping
{
    const char* face;
    const char* replacement;
};

// Faces must be in lower case here, because MapFaceName compares them with the lowered name.
const FaceMapping faceMappings[] = {
    {"arial", "Liberation Sans"},         {"ariel", "Liberation Sans"},
    {"ms sans serif", "Liberation Sans"}, {"microsoft sans serif", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},     {"times new roman", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
};
} // namespace

QString QVXChartFont::MapFaceName(const std::string& face)
{
    QString trimmed = QString::fromStdString(face).trimmed();
    QString lower = trimmed.toLower();
    for (const FaceMapping& mapping : faceMappings)
        if (lower == QLatin1String(mapping.face))
            return QString::fromLatin1(mapping.replacement);
    // A face without a mapping keeps its own case, and a blank one gets the sans serif default.
    return trimmed.isEmpty() ? QStringLiteral("Liberation Sans") : trimmed;
}

QFont QVXChartFont::FromDescription(const std::string& description)
{
    // QStringList::value gives an empty string for a missing part, so short texts need no length
    // check.
    QStringList parts = QString::fromStdString(description).split(',');
    QFont font(MapFaceName(parts.value(0).toStdString()));
    bool sizeRead = false;
    double points = parts.value(1).trimmed().toDouble(&sizeRead);
    font.setPointSizeF(sizeRead && points > 0.0 ? points : DEFAULT_POINT_SIZE);
    // Attributes count only from the third part on: "Arial,bold" gives a plain font at the default
    // size. Unknown ones are skipped.
    for (int index = 2; index < parts.size(); ++index)
    {
        QString attribute = parts[index].trimmed().toLower();
        if (attribute == QLatin1String("bold"))
            font.setBold(true);
        else if (attribute == QLatin1String("italic"))
            font.setItalic(true);
    }
    return font;
}
