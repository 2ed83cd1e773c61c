/*
 * Lets the user assign channels to the chart's two Y axes through eight editable combos, slots 0
 * to 3 for Y1 and 4 to 7 for Y2. Fill gathers the channels the boss has, from the fixed list or
 * from the raw inputs, and hands them to FillCombo with the one to select. Read goes the other
 * way, turning each combo into a channel number with ChannelOf and storing it in the axis's
 * settings list.
 */
#include "QVXGraphChannelPanel.h"

#include "QVXFormat.h"
#include "QVXVKTRBoss.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace
{
// This bit marks a channel number as a raw input, and the low byte holds the input's index: input
// 5 is 0x4005 and is listed as "InChan05".
constexpr int RawInputFlag = 0x4000;
constexpr int RawInputCount = 256;

// The channels a chart may show, in the order they are offered.
const std::vector<int>& GraphChannels()
{
    // Serves as a filter list: FillCombo sorts the entries by name before showing them.
    static const std::vector<int> channels = {34,  3,   2,  50, 51,  35, 67,  36, 194, 195, 196, 197, 198,
                                              199, 200, 66, 40, 138, 41, 27,  42, 24,  43,  25,  39,  21,
                                              65,  49,  33, 48, 139, 47, 140, 54, 123, 55,  124, 56,  125,
                                              37,  7,   45, 6,  44,  5,  53,  52, 57,  46,  101, 38,  58};
    return channels;
}
} // namespace

QVXGraphChannelPanel::QVXGraphChannelPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Y1", this), 0, 0);
    layout->addWidget(new QLabel("Y2", this), 0, 1);
    for (int slot = 0; slot < SlotCount; ++slot)
    {
        auto* combo = new QComboBox(this);
        combo->setEditable(true);
        combo->setObjectName(QString::number(1061 + slot));
        m_combos[size_t(slot)] = combo;
        // Row 0 holds the axis labels, so the combos start at row 1: slot 6 goes to row 3, column
        // 1.
        layout->addWidget(combo, 1 + slot % 4, slot / 4);
    }
}

int QVXGraphChannelPanel::ChannelOf(const QComboBox& combo)
{
    // Typing in an editable combo can leave the old index selected, so the index counts only while
    // its text still matches. Otherwise a typed "34" gives channel 34, and text that is not a
    // number gives 0.
    const int index = combo.currentIndex();
    if (index >= 0 && combo.itemText(index) == combo.currentText())
        return combo.itemData(index).toInt();
    bool ok = false;
    const int number = combo.currentText().trimmed().toInt(&ok);
    return ok ? number : 0;
}

void QVXGraphChannelPanel::FillCombo(QComboBox& combo, const std::vector<int>& offered, int wanted)
{
    combo.clear();
    std::vector<std::pair<QString, int>> items;
    for (int channel : offered)
    {
        const bool raw = (channel & RawInputFlag) != 0;
        items.emplace_back(raw ? QString::fromStdString(QVXFormat("InChan%.2d", channel & 0xFF))
                               : QString::fromStdString(GetChannelName(CHANNEL_ID(channel))),
                           channel);
    }
    // Pairs compare by name first and then by channel number, so channels with equal names keep a
    // fixed order.
    std::sort(items.begin(), items.end());
    // Added after the sort so that the blank item, channel 0, stays at index 0, which the
    // selection below relies on.
    combo.addItem(QString(), 0);
    for (const auto& [name, channel] : items)
        combo.addItem(name, channel);
    // A wanted channel that is not offered makes findData return -1. The combo is then left blank,
    // ChannelOf gives 0 for it, and a later Read stores that 0.
    combo.setCurrentIndex(wanted == 0 ? 0 : combo.findData(wanted));
}

void QVXGraphChannelPanel::Fill(const KTRTesterRegistry& settings, bool fromCombos, bool raw,
                                QVXVKTRBoss& boss)
{
    std::vector<int> offered;
    if (raw)
    {
        for (int input = 0; input < RawInputCount; ++input)
            if (boss.HasChannel(RawInputFlag | input))
                offered.push_back(RawInputFlag | input);
    }
    else
        for (int channel : GraphChannels())
            if (boss.HasChannel(channel))
                offered.push_back(channel);
    const std::vector<KTRTesterRegistry::INPUT_CHAN_SETTINGS>* lists[2] = {&settings.InputChanSettings,
                                                                           &settings.Input2ChanSettings};
    for (int slot = 0; slot < SlotCount; ++slot)
    {
        QComboBox& combo = *m_combos[size_t(slot)];
        const auto& list = *lists[slot / 4];
        const size_t entry = size_t(slot % 4);
        // Slot 5 reads entry 1 of the Y2 list. ChannelOf must run before FillCombo, which clears
        // the combo; an entry past the end of the list counts as 0.
        const int wanted = fromCombos ? ChannelOf(combo) : entry < list.size() ? list[entry].channel : 0;
        FillCombo(combo, offered, wanted);
    }
}

void QVXGraphChannelPanel::Read(KTRTesterRegistry& settings) const
{
    std::vector<KTRTesterRegistry::INPUT_CHAN_SETTINGS>* lists[2] = {&settings.InputChanSettings,
                                                                     &settings.Input2ChanSettings};
    for (int list = 0; list < 2; ++list)
    {
        auto& entries = *lists[list];
        // Entries the resize adds take the slot's default colour.
        for (size_t slot = entries.size(); slot < KTRTesterRegistry::PensPerAxis; ++slot)
        {
            const COLORREF colour = KTRTesterRegistry::DefaultPenColor(list, int(slot));
            entries.push_back({0, colour, colour});
        }
        // Nothing is missing after the loop above, so this only cuts a longer list down.
        entries.resize(KTRTesterRegistry::PensPerAxis);
        // Only the channel is replaced, so existing entries keep their colours. The index list * 4
        // + slot matches the panel's layout as long as PensPerAxis does not exceed 4.
        for (int slot = 0; slot < KTRTesterRegistry::PensPerAxis; ++slot)
            entries[size_t(slot)].channel = ChannelOf(*m_combos[size_t(list * 4 + slot)]);
    }
}
