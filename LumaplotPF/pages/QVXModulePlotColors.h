#pragma once

#include "QVXPlotColorSettings.h"

class QVXLumaplotPFRegistry;

// The Colors page's view of the module's settings object.
class QVXModulePlotColors : public IQVXPlotColorSettings
{
public:
    explicit QVXModulePlotColors(QVXLumaplotPFRegistry& registry);

    void Load() override;
    bool Store() override;
    QVXColorRef GetColor(int index) const override;
    void SetColor(int index, QVXColorRef color) override;

private:
    QVXLumaplotPFRegistry& m_registry;
};
