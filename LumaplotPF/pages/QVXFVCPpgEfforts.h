#pragma once

#include "QVXPropertyPage.h"

// Which FVC efforts the control plots when reports are printed.
class QVXFVCPpgEfforts : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 3;
    explicit QVXFVCPpgEfforts(QWidget* parent = nullptr);
};
