/*
 * Shows the room conditions in the units the user picks, while the code around it works in degrees
 * C, mmHg and percent. SetRegistry has to come first, since the targets and the slider ranges are
 * taken from the registry; ShowTargets then fills the entries. The Entered methods convert back to
 * the base units using the unit last shown, and a unit change rewrites the entry and the
 * registry's unit. Slider ranges are built from the entries, the calibration and the registry's
 * limits, and ShowLiveValue converts readings to the same units before they reach the sliders.
 */
#include "QVXEnvSetupPnl.h"

#include "QVXPressure.h"
#include "QVXProvisorRegistry.h"
#include "QVXProvisorStrings.h"
#include "QVXVTKCalResultsPnl.h"
#include "QVXVTKComboBox.h"
#include "QVXVTKEdit.h"
#include "QVXVTKKeyboardPnl.h"
#include "QVXVTKSlider.h"

#include <QGroupBox>
#include <QLabel>
#include <QResizeEvent>

namespace
{
constexpr int ROW_HEIGHT = 26;
constexpr int MARGIN = 5;
constexpr int LABEL_WIDTH = 110;
constexpr int EDIT_WIDTH = 90;
constexpr int UNIT_WIDTH = 80;
constexpr int BUDDY_WIDTH = 90;
constexpr int SLIDER_TICKS = 7;
constexpr QVXColorRef BUTTON_FACE = 0xF0F0F0;
constexpr QVXColorRef IN_RANGE_GREEN = 0x008000;
constexpr QVXColorRef OUT_OF_RANGE_RED = 0x0000FF;
constexpr int RESULT_ROWS = 4;
// Results rows: label text ids.
constexpr int RESULT_LABELS[RESULT_ROWS] = {10082, 10083, 10084, 10040};
// The order is shared with m_calibration, m_sliders and the index of ShowLiveValue: 0 temperature,
// 1 barometer, 2 humidity.
const char* const SLIDER_NAMES[3] = {"Temperature", "Barometer", "Humidity"};
} // namespace

QVXEnvSetupPnl::QVXEnvSetupPnl(QWidget* parent)
    : QWidget(parent), m_group(new QGroupBox("Current Environmental Conditions", this)),
      m_temperature(new QVXVTKEdit(m_group)), m_temperatureUnit(new QVXVTKComboBox(m_group)),
      m_pressure(new QVXVTKEdit(m_group)), m_pressureUnit(new QVXVTKComboBox(m_group)),
      m_humidity(new QVXVTKEdit(m_group)), m_humidityOffset(new QVXVTKEdit(m_group)),
      m_results(new QVXVTKCalResultsPnl(this))
{
    m_temperatureUnit->AddItemAndData("C", QVXEnvSetupCalc::CELSIUS);
    m_temperatureUnit->AddItemAndData("F", QVXEnvSetupCalc::FAHRENHEIT);
    const char* const pressureUnits[] = {"mmHg", "cmH2O", "kPa", "hPa", "torr", "inHg", "inH2O"};
    // The position in the list becomes the unit number that is passed to FromMmHg and ToMmHg and
    // kept in the registry, so the names have to stay in the order of those numbers.
    for (int unit = 0; unit < int(std::size(pressureUnits)); ++unit)
        m_pressureUnit->AddItemAndData(pressureUnits[unit], unit);
    const char* const rowLabels[] = {"Temperature", "Pressure", "Humidity (%)"};
    QVXVTKEdit* edits[] = {m_temperature, m_pressure, m_humidity};
    for (int row = 0; row < 3; ++row)
    {
        auto* label = new QLabel(rowLabels[row], m_group);
        label->setGeometry(MARGIN, 20 + row * ROW_HEIGHT, LABEL_WIDTH, ROW_HEIGHT - 4);
        // Rows are 26 high with 4 left free: the pressure row, row 1, starts at 20 + 26 = 46 and
        // its entry is 22 high.
        edits[row]->setGeometry(MARGIN + LABEL_WIDTH, 20 + row * ROW_HEIGHT, EDIT_WIDTH, ROW_HEIGHT - 4);
    }
    m_temperatureUnit->setGeometry(MARGIN + LABEL_WIDTH + EDIT_WIDTH + MARGIN, 20, UNIT_WIDTH,
                                   ROW_HEIGHT - 4);
    m_pressureUnit->setGeometry(MARGIN + LABEL_WIDTH + EDIT_WIDTH + MARGIN, 20 + ROW_HEIGHT, UNIT_WIDTH,
                                ROW_HEIGHT - 4);
    auto* offsetLabel = new QLabel(QString::fromUtf8("补偿"), m_group);
    offsetLabel->setGeometry(MARGIN, 20 + 3 * ROW_HEIGHT, LABEL_WIDTH, ROW_HEIGHT - 4);
    m_humidityOffset->setGeometry(MARGIN + LABEL_WIDTH, 20 + 3 * ROW_HEIGHT, EDIT_WIDTH, ROW_HEIGHT - 4);
    auto* volts = new QLabel("V", m_group);
    volts->setGeometry(MARGIN + LABEL_WIDTH + EDIT_WIDTH + MARGIN, 20 + 3 * ROW_HEIGHT, 20, ROW_HEIGHT - 4);

    for (int index = 0; index < 3; ++index)
    {
        m_sliderNames[size_t(index)] = new QLabel(SLIDER_NAMES[index], this);
        m_sliders[size_t(index)] = new QVXVTKSlider(Qt::Horizontal, this);
        m_buddies[size_t(index)] = new QLabel(this);
        // A child label does not paint its own background by default, so a background colour from
        // its palette would not show without this.
        m_buddies[size_t(index)]->setAutoFillBackground(true);
        m_sliders[size_t(index)]->SetupRichBuddy(m_buddies[size_t(index)], BUTTON_FACE, IN_RANGE_GREEN,
                                                 OUT_OF_RANGE_RED);
    }
    m_results->CreatePanel(this);
    m_results->Setup(RESULT_ROWS, RESULT_ROWS);
    // The heading rows count from 1, the label array from 0.
    for (int row = 0; row < RESULT_ROWS; ++row)
        m_results->SetRowHdr(row + 1, ProvisorString(RESULT_LABELS[row]));
    // Connected after the lists are filled, because adding the first item to a combo box already
    // changes its current index and would run the handlers.
    connect(m_temperatureUnit, &QComboBox::currentIndexChanged, this, [this] { OnTemperatureUnit(); });
    connect(m_pressureUnit, &QComboBox::currentIndexChanged, this, [this] { OnPressureUnit(); });
    // The keypad does not exist yet; here the call hides the sliders and the results.
    ShowView(KeypadView);
}

// Takes over the registry's units, or degrees C and mmHg without a registry. The numbers in the
// entries are not converted, so ShowTargets should follow to bring them into these units. The
// keypad is created at the first call that asks for it and reused afterwards.
void QVXEnvSetupPnl::SetRegistry(QVXProvisorRegistry* registry, bool showKeypad)
{
    m_registry = registry;
    m_showKeypad = showKeypad;
    if (m_showKeypad && m_keypad == nullptr)
    {
        m_keypad = new QVXVTKKeyboardPnl(this);
        m_keypad->CreatePanel(this);
    }
    m_shownTemperatureUnit = m_registry != nullptr ? m_registry->TemperatureUnit : QVXEnvSetupCalc::CELSIUS;
    m_shownPressureUnit = m_registry != nullptr ? m_registry->PressureUnit : QVXPressure::MmHg;
    // The blockers last to the end of the method. Without them a changed selection would run the
    // unit handlers, which convert the entries and write to the registry.
    const QSignalBlocker temperatureBlock(m_temperatureUnit);
    const QSignalBlocker pressureBlock(m_pressureUnit);
    m_temperatureUnit->SelectItemByData(m_shownTemperatureUnit);
    m_pressureUnit->SelectItemByData(m_shownPressureUnit);
}

// Returns the unit the entry's number is written in, not the list's selection. The two differ
// while OnTemperatureUnit runs, and the conversion there depends on it.
int QVXEnvSetupPnl::TemperatureUnit() const
{
    return m_shownTemperatureUnit;
}

int QVXEnvSetupPnl::PressureUnit() const
{
    return m_shownPressureUnit;
}

// The registry holds the targets in degrees C, mmHg and percent, whatever units are shown, so the
// first two are converted before display.
void QVXEnvSetupPnl::ShowTargets()
{
    if (m_registry == nullptr)
        return;
    const double temperature = QVXEnvSetupCalc::FromCelsius(m_registry->targTempDegC, TemperatureUnit());
    const double pressure = QVXEnvSetupCalc::FromMmHg(m_registry->targBarommHg, PressureUnit());
    m_temperature->SetEditFPVal(temperature, QVXEnvSetupCalc::AutoDecimals(temperature));
    m_pressure->SetEditFPVal(pressure, QVXEnvSetupCalc::AutoDecimals(pressure));
    m_humidity->SetEditFPVal(m_registry->targRHumPct, QVXEnvSetupCalc::AutoDecimals(m_registry->targRHumPct));
}

double QVXEnvSetupPnl::EnteredTemperatureC() const
{
    return QVXEnvSetupCalc::ToCelsius(m_temperature->GetEditFPVal(), TemperatureUnit());
}

double QVXEnvSetupPnl::EnteredPressureMmHg() const
{
    return QVXEnvSetupCalc::ToMmHg(m_pressure->GetEditFPVal(), PressureUnit());
}

double QVXEnvSetupPnl::EnteredHumidity() const
{
    return m_humidity->GetEditFPVal();
}

double QVXEnvSetupPnl::EnteredHumidityOffset() const
{
    return m_humidityOffset->GetEditFPVal();
}

void QVXEnvSetupPnl::SetHumidityOffset(double volts)
{
    m_humidityOffset->SetEditFPVal(volts, QVXEnvSetupCalc::AutoDecimals(volts));
}

void QVXEnvSetupPnl::SetEntriesReadOnly(bool readOnly)
{
    for (QVXVTKEdit* edit : {m_temperature, m_pressure, m_humidity, m_humidityOffset})
        edit->setReadOnly(readOnly);
    // A combo box has no read-only state, so the unit lists are disabled instead; a unit change
    // would rewrite an entry that is meant to stay fixed.
    m_temperatureUnit->setEnabled(!readOnly);
    m_pressureUnit->setEnabled(!readOnly);
}

// Without a keypad, or with m_showKeypad off, KeypadView leaves the lower area empty.
void QVXEnvSetupPnl::ShowView(View view)
{
    m_view = view;
    if (m_keypad != nullptr)
        m_keypad->setVisible(view == KeypadView && m_showKeypad);
    for (int index = 0; index < 3; ++index)
    {
        m_sliderNames[size_t(index)]->setVisible(view == SlidersView);
        m_sliders[size_t(index)]->setVisible(view == SlidersView);
        m_buddies[size_t(index)]->setVisible(view == SlidersView);
    }
    m_results->setVisible(view == ResultsView);
    // The entries may have been edited since the last calculation, and editing alone does not
    // recompute the ranges.
    if (view == SlidersView)
        RecomputeSliderRanges();
}

// Keeps the temperature and changes its notation. The entry is read before m_shownTemperatureUnit
// changes: 25 entered in C is read as 25 degrees C and rewritten as 77 for F. With the unit
// changed first, the 25 would be taken as Fahrenheit, about -3.9 degrees C.
void QVXEnvSetupPnl::OnTemperatureUnit()
{
    const double celsius = EnteredTemperatureC();
    int unit = QVXEnvSetupCalc::CELSIUS;
    m_temperatureUnit->GetSelItemData(unit);
    m_shownTemperatureUnit = unit;
    if (m_registry != nullptr)
        m_registry->TemperatureUnit = unit;
    const double shown = QVXEnvSetupCalc::FromCelsius(celsius, unit);
    m_temperature->SetEditFPVal(shown, QVXEnvSetupCalc::AutoDecimals(shown));
    RecomputeSliderRanges();
}

// Follows the same order as OnTemperatureUnit: read in the old unit, switch, then rewrite. 760
// mmHg becomes about 101.3 when kPa is chosen.
void QVXEnvSetupPnl::OnPressureUnit()
{
    const double mmHg = EnteredPressureMmHg();
    int unit = QVXPressure::MmHg;
    m_pressureUnit->GetSelItemData(unit);
    m_shownPressureUnit = unit;
    if (m_registry != nullptr)
        m_registry->PressureUnit = unit;
    const double shown = QVXEnvSetupCalc::FromMmHg(mmHg, unit);
    m_pressure->SetEditFPVal(shown, QVXEnvSetupCalc::AutoDecimals(shown));
    RecomputeSliderRanges();
}

void QVXEnvSetupPnl::SetupRange(int index, const QVXEnvSetupCalc::Range& range)
{
    // An invalid range leaves the slider with the scale it had before.
    if (!range.valid)
        return;
    // The middle of the range sets one number of decimals for the whole scale; for 20 to 30 it is
    // chosen for 25.
    const double middle = (range.min + range.max) / 2.0;
    m_sliders[size_t(index)]->SetupSlider(range.min, range.max, QVXEnvSetupCalc::AutoDecimals(middle),
                                          SLIDER_TICKS);
}

// SetCalibration does not call this, so a new calibration reaches the sliders at the next unit
// change, switch to SlidersView or direct call. Until a calibration is set the gains are 0.
void QVXEnvSetupPnl::RecomputeSliderRanges()
{
    if (m_registry == nullptr)
        return;
    QVXEnvSetupCalc::Range temperature =
        QVXEnvSetupCalc::OffsetRange(EnteredTemperatureC(), m_calibration[0].gain, m_registry->TempOffsetV);
    // The range is calculated in degrees C, the unit of the entered value passed in, and its ends
    // are converted afterwards. The valid flag stays as it was, so SetupRange can still reject the
    // result.
    temperature.min = QVXEnvSetupCalc::FromCelsius(temperature.min, TemperatureUnit());
    temperature.max = QVXEnvSetupCalc::FromCelsius(temperature.max, TemperatureUnit());
    SetupRange(0, temperature);
    QVXEnvSetupCalc::Range pressure =
        QVXEnvSetupCalc::OffsetRange(EnteredPressureMmHg(), m_calibration[1].gain, m_registry->BaroOffsetV);
    pressure.min = QVXEnvSetupCalc::FromMmHg(pressure.min, PressureUnit());
    pressure.max = QVXEnvSetupCalc::FromMmHg(pressure.max, PressureUnit());
    SetupRange(1, pressure);
    SetupRange(
        2, QVXEnvSetupCalc::HumidityRange(EnteredHumidity(), m_calibration[2].gain, m_registry->RHumGain));
}

// Humidity is passed on unchanged. Other indices return before m_sliders is accessed, as the array
// has three elements.
void QVXEnvSetupPnl::ShowLiveValue(int index, double value)
{
    if (index == 0)
        value = QVXEnvSetupCalc::FromCelsius(value, TemperatureUnit());
    else if (index == 1)
        value = QVXEnvSetupCalc::FromMmHg(value, PressureUnit());
    else if (index != 2)
        return;
    m_sliders[size_t(index)]->DisplayVal(value);
}

void QVXEnvSetupPnl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int groupHeight = 20 + 4 * ROW_HEIGHT + MARGIN;
    m_group->setGeometry(0, 0, width(), groupHeight);
    // The group takes 20 + 4 * 26 + 5 = 129, so this area starts at 134. Keypad and results can
    // share it because ShowView shows one view at a time.
    const QRect below(0, groupHeight + MARGIN, width() - 2 * MARGIN, height() - groupHeight - MARGIN);
    if (m_keypad != nullptr)
        m_keypad->setGeometry(below);
    m_results->setGeometry(below);
    for (int index = 0; index < 3; ++index)
    {
        // Sliders are 62 apart, at 134, 196 and 258. In a panel 400 wide a slider runs from 115 to
        // 295 and its buddy from 305 to 395.
        const int top = below.top() + index * (ROW_HEIGHT + MARGIN) * 2;
        m_sliderNames[size_t(index)]->setGeometry(MARGIN, top, LABEL_WIDTH, ROW_HEIGHT);
        m_sliders[size_t(index)]->setGeometry(MARGIN + LABEL_WIDTH, top,
                                              width() - LABEL_WIDTH - BUDDY_WIDTH - 4 * MARGIN, ROW_HEIGHT);
        m_buddies[size_t(index)]->setGeometry(width() - BUDDY_WIDTH - MARGIN, top, BUDDY_WIDTH, ROW_HEIGHT);
    }
}
