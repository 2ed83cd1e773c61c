#pragma once

#include "QVXPropertyPage.h"

// How the gas-exchange graph control draws in general: points joined or
// not, how often a symbol is drawn, background, aspect ratio, font size,
// the averaging note and excluded breaths.
class QVXGXPpgGeneral : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 1;

    explicit QVXGXPpgGeneral(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
