#pragma once

#include "QVXColorRef.h"

#include <QDialog>

#include <array>

class QRadioButton;
class QSpinBox;
class QVXVTKColorButton;

// The strip chart's colours (screen and print sets) and the full ranges of
// its two axes ("Proprietà del grafico").
class QVXGraphPropertiesDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int TraceCount = 8;
    struct ColorSet
    {
        QVXColorRef foreground = 0xFFFFFF;
        QVXColorRef background = 0x000000;
        std::array<QVXColorRef, TraceCount> traces{};
    };
    struct Properties
    {
        ColorSet screen;
        ColorSet print;
        // Minimum and maximum of Y, then of Y2.
        std::array<int, 4> limits = {0, 100, 0, 100};
    };

    explicit QVXGraphPropertiesDlg(QWidget* parent = nullptr);

    // Before exec; after OK the values taken back, each axis's ends in
    // order.
    void SetProperties(const Properties& properties);
    const Properties& GetProperties() const { return m_properties; }

    QVXVTKColorButton& ColorButton(int id) const;
    QRadioButton& ScreenRadio() const { return *m_screenRadio; }
    QRadioButton& PrintRadio() const { return *m_printRadio; }
    // 0 Y maximum, 1 Y minimum, 2 Y2 maximum, 3 Y2 minimum.
    QSpinBox& Limit(int index) const { return *m_limits[size_t(index)]; }

protected:
    void accept() override;

private:
    void ShowColors(const ColorSet& colors);
    void TakeColors(ColorSet& colors) const;

    Properties m_properties;
    bool m_showingPrint = false;
    std::array<QVXVTKColorButton*, TraceCount + 2> m_colorButtons{};
    QRadioButton* m_screenRadio = nullptr;
    QRadioButton* m_printRadio = nullptr;
    std::array<QSpinBox*, 4> m_limits{};
};
