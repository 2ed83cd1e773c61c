#pragma once

#include "QVXPropertyPage.h"

// Which efforts a control plots when reports are printed.
class QVXPpgEfforts : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 18;
    explicit QVXPpgEfforts(QWidget* parent = nullptr);
};
