#include "QVXModulePlotColors.h"

#include "QVXLumaplotPFRegistry.h"

QVXModulePlotColors::QVXModulePlotColors(QVXLumaplotPFRegistry& registry) : m_registry(registry) {}

void QVXModulePlotColors::Load()
{
    m_registry.Load();
}

bool QVXModulePlotColors::Store()
{
    // Colours applied on the page are the user's, also those left at a
    // default.
    for (int index = 0; index < QVXLumaplotPFRegistry::ColorCount; ++index)
        m_registry.MarkChosen("LumaplotPF", QVXLumaplotPFRegistry::ColorValueName(index));
    return m_registry.Store() != 0;
}

QVXColorRef QVXModulePlotColors::GetColor(int index) const
{
    return m_registry.GetColor(index);
}

void QVXModulePlotColors::SetColor(int index, QVXColorRef color)
{
    m_registry.SetColor(index, color);
}
