#pragma once

#include <QDialog>

#include <memory>
#include <string>

class QPushButton;
class QVXCalLog;
class QVXCalSpreadPnl;
class QVXProvisorRegistry;

// The set-up report: the results stored in the connected instrument, step
// by step, in a grid with Close and Print. Print writes a PDF into the
// report folder under the data home.
class QVXCalLogDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char* PDF_FILE_NAME = "Provisor Setup Report.pdf";
    // Where a print is written before it replaces the last good report.
    static constexpr const char* PDF_PARTIAL_NAME = "Provisor Setup Report.new.pdf";

    explicit QVXCalLogDlg(QWidget* parent = nullptr);
    ~QVXCalLogDlg() override;

    void SetRegistry(QVXProvisorRegistry* registry, const std::string& header);
    void ClearRows();
    QVXCalLog& Log() { return *m_log; }
    // Builds the grid from the rows; the window takes its stored place.
    void OnInitDialog();
    // The PDF written, empty when none was.
    std::string OnPrint();
    // The Print button: prints and says where the PDF went.
    void OnPrintClicked();
    static std::string PdfFolder();

    QVXCalSpreadPnl* Panel() const { return m_panel; }
    QPushButton* PrintButton() const { return m_print; }
    QPushButton* CloseButton() const { return m_close; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    void Layout();
    void WidenToGrid();

    QVXProvisorRegistry* m_registry = nullptr;
    std::string m_header;
    std::unique_ptr<QVXCalLog> m_log;
    bool m_layoutReady = false;
    QVXCalSpreadPnl* m_panel = nullptr;
    QPushButton* m_close;
    QPushButton* m_print;
};
