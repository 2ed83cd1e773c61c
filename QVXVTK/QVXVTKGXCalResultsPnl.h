/*
 * Declares the widget that holds one calibration result panel for each of two gases, with setters
 * that take the panel index first. Call CreatePanel before filling grids or graphs, and LayOut
 * after changing which panels are shown. Arrays indexed by GAS_PANEL_IDX keep a gas's child, shown
 * flag and caption in step.
 */
#pragma once

#include "QVXColorRef.h"

#include <QRect>
#include <QWidget>

#include <array>
#include <string>
#include <vector>

class QVXVTKGasCalResultsPnl;
class QVXPrintCanvas;

// The results of the gas-exchange analyzer's two gases side by side.
class QVXVTKGXCalResultsPnl : public QWidget
{
    Q_OBJECT

public:
    // The values index the two-element arrays below, so they must stay 0 and 1.
    enum GAS_PANEL_IDX
    {
        OXYGEN = 0,
        CARBON_DIOXIDE = 1,
    };
    // Blue is in the high byte and red in the low one, the reverse of the usual RGB notation.
    static constexpr QVXColorRef OXYGEN_COLOUR = 0xFF0000;         // blue
    static constexpr QVXColorRef CARBON_DIOXIDE_COLOUR = 0x008000; // green

    explicit QVXVTKGXCalResultsPnl(QWidget* parent = nullptr);
    ~QVXVTKGXCalResultsPnl() override;

    void CreatePanel(QWidget* parent);
    void SetupSpread(int panel, int rows, int visibleRows);
    void SetSpreadRowHdr(int panel, int row, const std::string& text);
    void SetSpreadRowHdr(int panel, int row, int stringId);
    bool SetSpreadRowVals(int panel, int row, double value, int decimals, double low, double high);
    void DrawTarget(int panel, double a, double b, double xEnd);
    void DrawMarkers(int panel, bool append, const std::vector<double>& xValues,
                     const std::vector<double>& yValues);
    void GraphPoints(int panel, bool append, const std::vector<double>& values, int first, int count,
                     double xStep);
    void ShowGraph(int panel, bool show);
    void ShowPanel(int panel, bool show);
    void SetSensorSerialNum(int panel, const std::string& serialNumber);
    void Clear();
    void Print(QVXPrintCanvas& print, QRect& rect);

    QVXVTKGasCalResultsPnl* GasPanel(int panel) const;
    bool IsShown(int panel) const;
    // The height the shown panels need.
    int ContentHeight() const;
    void LayOut();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool CheckPanel(int panel) const;
    void ApplyCaption(int panel);

    bool m_laidOut = false;
    bool m_resizing = false;
    // Null until CreatePanel; after that Qt's parent link owns the children, so they are not
    // deleted here.
    std::array<QVXVTKGasCalResultsPnl*, 2> m_panels{nullptr, nullptr};
    std::array<bool, 2> m_shown{true, true};
    std::array<std::string, 2> m_captions;
};
