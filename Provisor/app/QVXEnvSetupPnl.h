#pragma once

#include "QVXEnvSetupCalc.h"

#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class QVXProvisorRegistry;
class QVXVTKCalResultsPnl;
class QVXVTKComboBox;
class QVXVTKEdit;
class QVXVTKKeyboardPnl;
class QVXVTKSlider;

// The environmental step's one panel: the room conditions and the humidity
// sensor's offset always on top; below them the keypad, the three live
// sliders or the results, one view at a time.
class QVXEnvSetupPnl : public QWidget
{
    Q_OBJECT
public:
    enum View
    {
        KeypadView,
        SlidersView,
        ResultsView
    };
    struct Calibration
    {
        double offsetV = 0.0;
        double gain = 0.0;
    };

    explicit QVXEnvSetupPnl(QWidget* parent = nullptr);

    void SetRegistry(QVXProvisorRegistry* registry, bool showKeypad);
    // The controller's calibration in force (temperature, barometer,
    // humidity), for the slider ranges.
    void SetCalibration(const std::array<Calibration, 3>& calibration) { m_calibration = calibration; }

    // The settings' last room conditions into the entries.
    void ShowTargets();
    // The entries in degrees C, mmHg and percent, and the offset volts.
    double EnteredTemperatureC() const;
    double EnteredPressureMmHg() const;
    double EnteredHumidity() const;
    double EnteredHumidityOffset() const;
    void SetHumidityOffset(double volts);
    void SetEntriesReadOnly(bool readOnly);
    void ShowView(View view);
    View CurrentView() const { return m_view; }
    void RecomputeSliderRanges();
    // A live reading: 0 temperature (degrees C), 1 pressure (mmHg), 2 humidity.
    void ShowLiveValue(int index, double value);
    QVXVTKCalResultsPnl* Results() const { return m_results; }

    QVXVTKEdit* TemperatureEdit() const { return m_temperature; }
    QVXVTKComboBox* TemperatureUnitList() const { return m_temperatureUnit; }
    QVXVTKEdit* PressureEdit() const { return m_pressure; }
    QVXVTKComboBox* PressureUnitList() const { return m_pressureUnit; }
    QVXVTKEdit* HumidityEdit() const { return m_humidity; }
    QVXVTKEdit* HumidityOffsetEdit() const { return m_humidityOffset; }
    QVXVTKSlider* Slider(int index) const { return m_sliders[size_t(index)]; }
    QLabel* Buddy(int index) const { return m_buddies[size_t(index)]; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnTemperatureUnit();
    void OnPressureUnit();
    int TemperatureUnit() const;
    int PressureUnit() const;
    void SetupRange(int index, const QVXEnvSetupCalc::Range& range);

    QVXProvisorRegistry* m_registry = nullptr;
    bool m_showKeypad = false;
    std::array<Calibration, 3> m_calibration{};
    View m_view = KeypadView;
    QGroupBox* m_group;
    QVXVTKEdit* m_temperature;
    QVXVTKComboBox* m_temperatureUnit;
    QVXVTKEdit* m_pressure;
    QVXVTKComboBox* m_pressureUnit;
    QVXVTKEdit* m_humidity;
    QVXVTKEdit* m_humidityOffset;
    std::array<QLabel*, 3> m_sliderNames{};
    std::array<QVXVTKSlider*, 3> m_sliders{};
    std::array<QLabel*, 3> m_buddies{};
    QVXVTKKeyboardPnl* m_keypad = nullptr;
    QVXVTKCalResultsPnl* m_results;
    int m_shownTemperatureUnit = QVXEnvSetupCalc::CELSIUS;
    int m_shownPressureUnit = 0;
};
