#pragma once

#include "QVXProvisorRegistry.h"

#include <QWidget>

#include <string>
#include <vector>

struct LOG_ENTRY;
class QVXVTKSpreadModel;
class QVXVTKSpreadSheet;

// The set-up report's grid: one row per report row, value rows with their
// limits and failures marked as the settings say; prints itself.
class QVXCalSpreadPnl : public QWidget
{
    Q_OBJECT
public:
    static constexpr int COLUMN_COUNT = 4;

    QVXCalSpreadPnl(CAL_SPREAD_SETTINGS* settings, const std::string& header,
                    const std::vector<LOG_ENTRY>& rows, QWidget* parent = nullptr);
    // Keeps the column widths in the settings.
    ~QVXCalSpreadPnl() override;

    // The grid as the rows and the settings make it.
    static void FillGrid(QVXVTKSpreadModel& grid, const std::vector<LOG_ENTRY>& rows,
                         const CAL_SPREAD_SETTINGS& settings);
    // Prints the report into a PDF file; the number of pages, 0 when nothing
    // could be printed.
    int Print(const std::string& pdfPath);
    // The heading: the title, the header in brackets when there is one, and
    // the program's version.
    static std::string Heading(const std::string& header);

    QVXVTKSpreadSheet* Grid() const { return m_grid; }
    // The width that shows every column whole beside a vertical scroll bar.
    int WidthShowingAll() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CAL_SPREAD_SETTINGS* m_settings;
    std::string m_header;
    QVXVTKSpreadSheet* m_grid;
};
