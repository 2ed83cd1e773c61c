#pragma once

#include "KTRTesterRegistry.h"

#include <QWidget>

#include <array>

class QComboBox;
class QVXVKTRBoss;

// Eight per-breath variables for the breath-by-breath grid, from those the
// attached hardware offers.
class QVXBxBChannelPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SlotCount = 8;

    explicit QVXBxBChannelPanel(QWidget* parent = nullptr);

    void Fill(const KTRTesterRegistry& settings, bool fromCombos, QVXVKTRBoss& boss);
    void Read(KTRTesterRegistry& settings) const;
    QComboBox* Combo(int slot) const { return m_combos[size_t(slot)]; }

private:
    std::array<QComboBox*, SlotCount> m_combos{};
};
