#pragma once

#include "QVXStrapDataWindow.h"
#include "QVXTouchPage.h"

#include <string>

class QLabel;
class QScrollBar;
class QVXEffortGrid;
class QVXStravoRegistry;
class QVXStrapTGVEffort;

// The review of one strap TGV effort: its data window over most of the
// screen, two buttons that step through the seven views, a scroll bar for
// the time window of the tidal view and a one-row grid with the values of
// the model shown. It only reads the effort.
class QVXStrapWindowDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    static constexpr int IDC_BACK = 1161;
    static constexpr int IDC_PREVIOUS_VIEW = 1243;
    static constexpr int IDC_NEXT_VIEW = 1238;
    static constexpr int IDC_SCROLL = 1245;
    static constexpr int IDC_GRID = 1033;
    static constexpr int IDC_VIEW_LABEL = 1244;
    // The grid's rows: the headings, then the values.
    static constexpr int HEADING_ROW = 1;
    static constexpr int VALUE_ROW = 2;
    static constexpr int COLUMN_COUNT = 6;

    // Scroll bar requests, numbered as the time window handles them.
    enum ScrollCode
    {
        SB_LINELEFT = 0,
        SB_LINERIGHT = 1,
        SB_PAGELEFT = 2,
        SB_PAGERIGHT = 3,
        SB_THUMBPOSITION = 4,
        SB_THUMBTRACK = 5,
        SB_LEFT = 6,
        SB_RIGHT = 7,
        SB_ENDSCROLL = 8,
    };

    QVXStrapWindowDlg(const QVXStrapTGVEffort* effort, const QVXStravoRegistry* settings,
                      QWidget* parent = nullptr);
    ~QVXStrapWindowDlg() override;

    void OnNextView();
    void OnPreviousView();
    // Moves the time window of the tidal view.
    void ScrollTimeWindow(int code, int position);
    void Refresh();

    QVXStrapDataWindow& DataWindow() { return m_dataWindow; }
    QScrollBar* ScrollBar() const { return m_scroll; }
    QVXEffortGrid* Grid() const { return m_grid; }
    std::string ViewLabel() const;

protected:
    void CreateControls() override;
    void FillFromDomain() override;

private:
    void SetupGrid();
    void OnScrollAction(int action);

    const QVXStrapTGVEffort* m_effort;
    QVXStrapDataWindow m_dataWindow;
    QScrollBar* m_scroll = nullptr;
    QVXEffortGrid* m_grid = nullptr;
    QLabel* m_viewLabel = nullptr;
    bool m_placingThumb = false;
};
