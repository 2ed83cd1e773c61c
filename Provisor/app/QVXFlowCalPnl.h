/*
 * Shows one flow stroke after another. SetupAlignment or SetupShapeTable prepares a run,
 * BeginStroke opens a stroke, AddStrokePoint feeds in its samples, then EndEffort closes an
 * accepted effort while ClearLastEffort drops a refused or cancelled one. The stroke index ties
 * these calls together: even indexes are withdrawals, odd ones injections, so index 3 is the
 * injection at the second target.
 */
#pragma once

#include "QVXFlowCalGraph.h"

#include <QWidget>

#include <cstdint>
#include <vector>

class QVXVTKSpreadSheet;

// The flow step's measuring panel: the alignment constants' table, the
// stroke values' table and the live stroke graph below them.
class QVXFlowCalPnl : public QWidget
{
    Q_OBJECT
public:
    enum Mode
    {
        AlignmentMode = 0,
        ShapeTableMode = 1
    };

    explicit QVXFlowCalPnl(QWidget* parent = nullptr);

    void ShowTables(bool show);
    bool TablesShown() const { return m_tablesShown; }
    void SetupAlignment(bool mechLung, const std::vector<double>& targets, const std::vector<bool>& drawFlags,
                        const std::vector<bool>& showFlags, double rangeA, uint32_t colourA, double rangeB,
                        uint32_t colourB, double axisFlow, double syringeVol);
    void SetupShapeTable(const std::vector<double>& targets, const std::vector<uint32_t>& colours,
                         double firstTarget, double syringeVol);
    // Direction 0 inspiratory, 1 expiratory.
    void ShowAlignment(int direction, double loGain, double hiOffset, double hiGain, double phaseDiff);
    // QVXFlowSetup calls this on leaving an alignment page without cancelling, with the loAvg and
    // hiAvg held for that stroke.
    void ShowAlignmentStroke(int index, double loVolts, double hiVolts);
    void BeginStroke(int index, bool showGuide);
    void AddStrokePoint(int index, const FLOW_CAL_PNT& point);
    void ClearLastEffort(int index);
    void EndEffort(int index);

    int GetMode() const { return m_mode; }
    QVXFlowCalGraph& Graph() { return m_graph; }
    QVXVTKSpreadSheet* AlignmentTable() const { return m_alignmentTable; }
    QVXVTKSpreadSheet* StrokeTable() const { return m_strokeTable; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOut();

    bool m_tablesShown = true;
    int m_mode = AlignmentMode;
    QVXFlowCalGraph m_graph;
    // These three pointers have no initialiser here, so the constructor has to set them.
    QVXVTKSpreadSheet* m_alignmentTable;
    QVXVTKSpreadSheet* m_strokeTable;
    QWidget* m_graphView;
};
