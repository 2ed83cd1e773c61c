#pragma once

#include "KTRTesterRegistry.h"

#include <QWidget>

#include <array>

class QComboBox;
class QVXVTKComboBox;
class QVXVTKBoss;
class QVXVKTRBoss;

// Four channels for each of the strip chart's two Y axes, from those the
// attached hardware offers (its raw inputs only, in raw mode).
class QVXGraphChannelPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SlotCount = 8;

    explicit QVXGraphChannelPanel(QWidget* parent = nullptr);

    void Fill(const KTRTesterRegistry& settings, bool fromCombos, bool raw, QVXVKTRBoss& boss);
    void Read(KTRTesterRegistry& settings) const;
    QComboBox* Combo(int slot) const { return m_combos[size_t(slot)]; }

    // The channel a combo stands for: its selected item's data, else its
    // text read as a number, else 0.
    static int ChannelOf(const QComboBox& combo);
    // Offers the channels and selects the wanted one.
    static void FillCombo(QComboBox& combo, const std::vector<int>& offered, int wanted);

private:
    std::array<QComboBox*, SlotCount> m_combos{};
};
