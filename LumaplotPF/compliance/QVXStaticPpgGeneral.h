#pragma once

#include "QVXCompliancePpgGeneral.h"

// The static compliance graph's graph type and titles.
class QVXStaticPpgGeneral : public QVXCompliancePpgGeneral
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 33;

    explicit QVXStaticPpgGeneral(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
