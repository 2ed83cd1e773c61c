#pragma once

#include "QVXGraphControl.h"
#include "QVXPropertyTable.h"

#include <cstdint>

// A control holding its model and renderer: the look-ups every control
// answers the same way. `Derived::Table()` is its property table; `Base` is
// the shared control it extends (the plain control or one of its kinds).
template <class Derived, class GraphModel, class GraphRenderer, class Base = QVXGraphControl>
class QVXGraphControlOf : public Base
{
public:
    // Version of the property images the controls write.
    static constexpr uint32_t Version = QVXPropertyTable::MakeVersion(1, 16);

    QVXGraphModel& Model() override { return m_model; }
    GraphRenderer& Renderer() override { return m_renderer; }
    const QVXPropertyTable& PropertyTable() const override { return Derived::Table(); }

protected:
    explicit QVXGraphControlOf(QWidget* parent) : Base(parent) {}

    GraphModel m_model;
    GraphRenderer m_renderer{m_model};
};
