#pragma once

#include "QVXPropertyPage.h"

// The special lines and bars the gas-exchange graph control can add for
// particular pairs of axis variables.
class QVXGXPpgEsoterica : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 5;

    explicit QVXGXPpgEsoterica(QWidget* parent = nullptr);
};
