#pragma once

#include "QVXTouchPage.h"

#include <array>

class QLabel;
class QPushButton;
class QVXResComboBox;
class QVXStravoRegistry;

// The touch page on which the display units are chosen; the choices go into
// the shared settings and the program's display units.
class QVXUnitsDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    enum UnitList
    {
        Height,
        Weight,
        SpecificConductance,
        Temperature,
        BarometricPressure,
        Speed,
        UnitListCount
    };

    QVXUnitsDlg(QVXStravoRegistry& settings, QWidget* parent = nullptr);
    ~QVXUnitsDlg() override;

    // The apply button: stores what changed and closes.
    void OnApply();

    QVXResComboBox* List(UnitList list) const { return m_lists[list]; }
    QLabel* Label(UnitList list) const { return m_labels[list]; }
    QPushButton* ApplyButton() const { return m_apply; }

protected:
    void CreateControls() override;
    void LoadSettings() override;
    void OnBack() override { OnApply(); }

private:
    int& SettingOf(UnitList list);

    QVXStravoRegistry& m_settings;
    std::array<QVXResComboBox*, UnitListCount> m_lists{};
    std::array<QLabel*, UnitListCount> m_labels{};
    QPushButton* m_apply = nullptr;
    bool m_modified = false;
};
