#pragma once

#include "QVXCalibrationDefaultsRecord.h"
#include "QVXCalibrationRecord.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QScrollBar;
class QTabBar;
class QVXPrintTarget;
class QVXSite;
class QVXVTKSpreadSheet;
class QVXWorkstation;
struct QVXCalLogSettings;

// The record grid of the calibration log: one spreadsheet that shows either
// one calibration record per page (environment, pneumotach, MIP/MEP and gas
// analyzer sections, each value beside its limits) or, per calibration
// kind, one row per calibration. Values outside their limits are marked as
// the log's settings choose. It prints the view it shows.
class QVXCalSpreadPnl : public QWidget
{
    Q_OBJECT

public:
    enum ControlId
    {
        IDC_KIND_TABS = 1023,
        IDC_GRID = 2787,
        IDC_PAGE_SPIN = 2793,
        IDC_PAGE_LABEL = 2794,
    };
    enum View
    {
        CalReportView = 0,
        DeviceLogView = 1,
    };
    enum Kind
    {
        KindEnv,
        KindFlow,
        KindMipMep,
        KindO2,
        KindCO2,
        KindCount
    };

    // Makes the print job's output; unset, the toolkit's print class chooses.
    using TargetFactory = std::function<std::unique_ptr<QVXPrintTarget>()>;

    // The settings may be absent: then nothing is remembered and values out
    // of their limits are drawn on red.
    explicit QVXCalSpreadPnl(QVXCalLogSettings* settings, QWidget* parent = nullptr);
    ~QVXCalSpreadPnl() override;

    void ShowCalReports(const std::vector<QVXCalibrationRecord>& records,
                        const QVXCalibrationDefaultsRecord& defaults);
    void ShowDeviceLog(const std::vector<QVXCalibrationRecord>& records,
                       const QVXCalibrationDefaultsRecord& defaults);
    // One record's page, the index clamped to the records.
    void ShowRecord(int index);
    void ShowKind();
    int GetKindRecordCount() const;
    void SaveColumnWidths();
    std::string GetPrintName() const;
    // The number of pages printed; 0 when nothing was.
    int Print(const QVXSite& site, const QVXWorkstation& workstation);
    void SetTargetFactory(TargetFactory factory) { m_targetFactory = std::move(factory); }

    // Whether a record holds a calibration of the kind.
    static bool KindCounts(const QVXCalibrationRecord& record, int kind);
    // "Jul_23_2013_14_05_09"; empty for a date-time that is not valid.
    static std::string FormatPrintTime(const QVXOleDateTime& when);
    // "<type name> - <serial-number range>" of the record's analyzer.
    static std::string GetHardwareText(const QVXCalibrationRecord& record);

    int GetView() const { return m_view; }
    int GetKind() const { return m_kind; }
    int GetPage() const { return m_page; }
    int RecordCount() const { return int(m_records.size()); }
    QVXVTKSpreadSheet* Grid() const { return m_grid; }
    QLabel* PageLabel() const { return m_pageLabel; }
    QScrollBar* PageSpin() const { return m_pageSpin; }
    QTabBar* KindTabs() const { return m_tabs; }
    // The title a print of the current view carries.
    std::string PrintTitle() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutControls();
    void OnPageSpin(int position);
    void OnTabChange(int tab);
    void ResetCells();
    void ApplyColumnWidths(const std::vector<int>& widths);
    std::vector<int>* CurrentWidths() const;

    void SetCellText(int row, int column, const std::string& text);
    void SetDateCell(int row, int column, const QVXOleDateTime& when);
    void SetColumnHeader(int column, const char* label, const char* second, const char* unit);
    void SetValueCell(int row, int column, double value, double lower, double upper, int decimals);
    void SetLimitCell(int row, int column, double limit, int decimals);
    void AddSectionHeader(int row, const std::string& text, const QVXOleDateTime& when);
    void AddReportRow(int row, const char* label, const char* unit, double value, double lower, double upper,
                      int decimals);
    int BeginSection(int row);

    void WriteEnvTable();
    void WriteFlowTable();
    void WriteMipMepTable();
    void WriteGasTable(bool carbonDioxide);

    QVXCalLogSettings* m_settings;
    QLabel* m_pageLabel = nullptr;
    QScrollBar* m_pageSpin = nullptr;
    QTabBar* m_tabs = nullptr;
    QVXVTKSpreadSheet* m_grid = nullptr;
    std::vector<QVXCalibrationRecord> m_records;
    QVXCalibrationDefaultsRecord m_defaults;
    int m_view = CalReportView;
    int m_kind = -1;
    // Per kind: the records counted and the tab index (-1 without a tab).
    std::array<int, KindCount> m_kindCounts{};
    std::array<int, KindCount> m_kindTabs{-1, -1, -1, -1, -1};
    int m_page = -1;
    bool m_filling = false;
    TargetFactory m_targetFactory;
};
