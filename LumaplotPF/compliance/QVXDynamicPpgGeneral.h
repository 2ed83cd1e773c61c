#pragma once

#include "QVXCompliancePpgGeneral.h"

// The dynamic compliance graph's graph type and titles.
class QVXDynamicPpgGeneral : public QVXCompliancePpgGeneral
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 29;

    explicit QVXDynamicPpgGeneral(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
