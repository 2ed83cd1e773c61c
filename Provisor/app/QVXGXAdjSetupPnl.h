#pragma once

#include <QWidget>

class QLabel;
class QVXProvisorRegistry;
class QVXVTKSlider;

// The high sample flow's adjustment: the live sample pressure on a slider
// with its value beside it, in the settings' pressure unit.
class QVXGXAdjSetupPnl : public QWidget
{
    Q_OBJECT
public:
    explicit QVXGXAdjSetupPnl(QWidget* parent = nullptr);

    void SetRegistry(QVXProvisorRegistry* registry) { m_registry = registry; }
    void ShowPressure(double mmHg);
    QVXVTKSlider* Slider() const { return m_slider; }
    QLabel* Buddy() const { return m_buddy; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QVXProvisorRegistry* m_registry = nullptr;
    QVXVTKSlider* m_slider;
    QLabel* m_buddy;
};
