#pragma once

#include "QVXPropertyPage.h"

class IQVXPlotColorSettings;

// The twenty plot colours every PF graph shares. They live in the module's
// settings, not in a control: Apply stores them, and controls take them when
// their palette is next made.
class QVXPpgColors : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 12;
    // The first well's id; the wells are 201..220.
    static constexpr int FirstWellId = 201;

    explicit QVXPpgColors(IQVXPlotColorSettings& settings, QWidget* parent = nullptr);

protected:
    void InitPage() override;
    bool ApplyOther() override;

private:
    IQVXPlotColorSettings& m_settings;
};
