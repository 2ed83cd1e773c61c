/*
 * Offers eight editable combos for picking the breath-by-breath grid's variables. Fill narrows a
 * fixed channel list to those the boss reports, and Read stores the picks in BxBChanSettings.
 * Filling and decoding a combo are both left to QVXGraphChannelPanel's static functions, so the
 * two panels treat typed numbers alike.
 */
#include "QVXBxBChannelPanel.h"

#include "QVXGraphChannelPanel.h"
#include "QVXVKTRBoss.h"

#include <QComboBox>
#include <QGridLayout>

namespace
{
const std::vector<int>& BreathChannels()
{
    // The order here does not reach the user, because FillCombo sorts by name.
    static const std::vector<int> channels = {68, 12,  73,  83, 10, 75,  20,  19, 17,
                                              16, 121, 122, 15, 18, 120, 116, 71, 72};
    return channels;
}
} // namespace

QVXBxBChannelPanel::QVXBxBChannelPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QGridLayout(this);
    for (int slot = 0; slot < SlotCount; ++slot)
    {
        auto* combo = new QComboBox(this);
        combo->setEditable(true);
        combo->setObjectName(QString::number(1061 + slot));
        m_combos[size_t(slot)] = combo;
        // Fills down each column: slot 5 lands in row 1, column 1.
        layout->addWidget(combo, slot % 4, slot / 4);
    }
}

void QVXBxBChannelPanel::Fill(const KTRTesterRegistry& settings, bool fromCombos, QVXVKTRBoss& boss)
{
    std::vector<int> offered;
    for (int channel : BreathChannels())
        if (boss.HasChannel(channel))
            offered.push_back(channel);
    for (int slot = 0; slot < SlotCount; ++slot)
    {
        QComboBox& combo = *m_combos[size_t(slot)];
        // The current pick is read before FillCombo clears the combo; a stored list too short for
        // the slot gives 0, the blank item.
        const int wanted = fromCombos ? QVXGraphChannelPanel::ChannelOf(combo)
                           : size_t(slot) < settings.BxBChanSettings.size()
                               ? settings.BxBChanSettings[size_t(slot)]
                               : 0;
        QVXGraphChannelPanel::FillCombo(combo, offered, wanted);
    }
}

void QVXBxBChannelPanel::Read(KTRTesterRegistry& settings) const
{
    settings.BxBChanSettings.resize(SlotCount, 0);
    for (int slot = 0; slot < SlotCount; ++slot)
        settings.BxBChanSettings[size_t(slot)] = QVXGraphChannelPanel::ChannelOf(*m_combos[size_t(slot)]);
}
