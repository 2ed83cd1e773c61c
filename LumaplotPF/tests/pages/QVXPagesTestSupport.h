#pragma once

#include "QVXPropertyAccess.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <clocale>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The page tests need one application object for widgets and fonts.
inline void QVXEnsurePagesApplication()
{
    if (QApplication::instance() != nullptr)
        return;
    static int argc = 1;
    static char name[] = "LumaplotPFTests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own globals may already be gone.
    new QApplication(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
}

// A control's properties as a page sees them, kept in a table; records
// every write in order.
class QVXFakeProperties : public IQVXPropertyAccess
{
public:
    QVXFakeProperties(std::initializer_list<std::pair<const char*, QVariant>> values)
    {
        for (const auto& [name, value] : values)
            m_values.emplace_back(QString::fromUtf8(name), value);
    }

    bool HasProperty(const QString& name) const override { return Find(name) != nullptr; }
    QVariant GetProperty(const QString& name) const override
    {
        const QVariant* value = Find(name);
        return value != nullptr ? *value : QVariant();
    }
    bool SetProperty(const QString& name, const QVariant& value) override
    {
        QVariant* stored = Find(name);
        if (stored == nullptr)
            return false;
        QVariant converted = value;
        if (!converted.convert(stored->metaType()))
            return false;
        *stored = converted;
        writes.emplace_back(name, converted);
        return true;
    }
    std::vector<QVXPageProperty> Properties() const override
    {
        std::vector<QVXPageProperty> properties;
        for (const auto& [name, value] : m_values)
            properties.push_back({name, value.metaType(), value});
        return properties;
    }

    QVariant operator[](const char* name) const { return GetProperty(QString::fromUtf8(name)); }

    std::vector<std::pair<QString, QVariant>> writes;

private:
    const QVariant* Find(const QString& name) const
    {
        for (const auto& [known, value] : m_values)
        {
            if (known.compare(name, Qt::CaseInsensitive) == 0)
                return &value;
        }
        return nullptr;
    }
    QVariant* Find(const QString& name)
    {
        return const_cast<QVariant*>(static_cast<const QVXFakeProperties*>(this)->Find(name));
    }

    std::vector<std::pair<QString, QVariant>> m_values;
};

// Saves a picture of a page as <name>.png in the screens folder, when the
// test run names one.
inline void QVXSavePageScreen(QWidget& widget, const std::string& name)
{
    const char* folder = std::getenv("QVX_SCREENS_DIR");
    if (folder == nullptr || *folder == '\0')
        return;
    const QString pages = QString::fromUtf8(folder) + "/lumaplot-pages";
    QDir().mkpath(pages);
    widget.grab().save(pages + "/" + QString::fromStdString(name) + ".png");
}

#include "QVXPlotColorSettings.h"

#include <array>

// The module's plot colours kept in memory; counts stores.
class QVXFakePlotColors : public IQVXPlotColorSettings
{
public:
    // The module's colours as a fresh installation has them.
    std::array<QVXColorRef, ColorCount> stored = {
        0x0000FF, 0x008000, 0xFF0000, 0x000000, 0xFF00FF, 0x008080, 0x000080, 0x800080, 0x808000, 0x00A5FF,
        0x8000FF, 0xFF0080, 0xFFFF00, 0xFF8000, 0x80FF00, 0x004080, 0x8080FF, 0x808080, 0xCBC0FF, 0x00FF80};
    void Load() override
    {
        colors = stored;
        loaded = true;
    }
    bool Store() override
    {
        if (!loaded)
            return false;
        stored = colors;
        ++storeCount;
        return true;
    }
    QVXColorRef GetColor(int index) const override { return colors[index]; }
    void SetColor(int index, QVXColorRef color) override { colors[index] = color; }

    std::array<QVXColorRef, ColorCount> colors{};
    bool loaded = false;
    int storeCount = 0;
};
