#pragma once

#include "QVXVTKSpreadModel.h"

#include <QTableView>

// The spreadsheet grid of the screens: a table view over its own model.
// Callers address cells through Sheet(); the view follows the model's sizes,
// hidden rows and columns, scroll bars and redraw switch.
class QVXVTKSpreadSheet : public QTableView
{
    Q_OBJECT

public:
    explicit QVXVTKSpreadSheet(QWidget* parent = nullptr);
    ~QVXVTKSpreadSheet() override;

    QVXVTKSpreadModel& Sheet() { return m_model; }
    const QVXVTKSpreadModel& Sheet() const { return m_model; }

    // Width and height the whole grid needs, in pixels.
    QSize ContentSize() const;
    // Widens the column (never narrows it) until every cell's text shows
    // whole in the cell's own font with the padding beside it; the
    // column's width in pixels afterwards.
    int FitColumnToText(int column, int padding);

signals:
    // A row of 0 or less is the heading row.
    void Click(int column, int row);
    void DblClick(int column, int row);

private:
    void FollowModel();

    QVXVTKSpreadModel m_model;
};
