#pragma once

class QVXGXModel;
class QVXGXDataLoader;

// Works off the update flags of the gas-exchange graph in their fixed order
// and leaves the plot content (series, areas and texts in plot coordinates)
// ready for the renderer.
class QVXGXDrawingPass
{
public:
    QVXGXDrawingPass(QVXGXModel& model, QVXGXDataLoader& loader) : m_model(model), m_loader(loader) {}

    void Run();

    // Pieces the pass and the mouse editing share.
    void PlaceXData();
    void PlaceYData(int axis);
    void PlaceMarkers();
    // The symbols of one Y axis from its data points; 0: of every Y axis.
    void RebuildSymbols(int onlyAxis = 0);
    void ShowMarkers();
    void PlaceExclusionsAndRanges();
    void PlaceWindows();
    void ComputeShownRange(int axis);
    void ComputeTicks(int axis);
    void FitCurve(int axis);
    void ApplyColour(int axis);
    void ShowReferences();
    void RebuildTitle(int axis);
    void PlaceTickMarks(int axis);
    void PlaceBarsX();
    void PlaceY1References();
    void ShowSymbols();
    void PlaceFit(int axis);
    void ChangeAveraging();
    // Tick values for a shown range: the label count, slots 0..10.
    static int TickValues(double low, double high, int decimals, double values[11]);

private:
    QVXGXModel& m_model;
    QVXGXDataLoader& m_loader;
};
