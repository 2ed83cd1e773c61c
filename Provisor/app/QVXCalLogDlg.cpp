/*
 * Shows the rows of a log in a grid window and writes the same grid to a PDF. The registry and the
 * rows have to be set before OnInitDialog, which creates the grid panel from them; without a
 * registry there is no panel and printing yields an empty path. Closing copies the window's place
 * into the registry object, and it is up to the registry's owner to store it.
 */
#include "QVXCalLogDlg.h"

#include "QVXCalLog.h"
#include "QVXCalSpreadPnl.h"
#include "QVXPDFOutputFolder.h"
#include "QVXPaths.h"
#include "QVXProvisorRegistry.h"
#include "QVXUIHooks.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace
{
constexpr int MARGIN = 5;
constexpr int PANEL_GAP = 10;
} // namespace

QVXCalLogDlg::QVXCalLogDlg(QWidget* parent)
    : QDialog(parent), m_log(std::make_unique<QVXCalLog>()),
      m_close(new QPushButton(QString::fromUtf8("关闭"), this)),
      m_print(new QPushButton(QString::fromUtf8("打印"), this))
{
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_print, &QPushButton::clicked, this, [this] { OnPrintClicked(); });
}

QVXCalLogDlg::~QVXCalLogDlg() = default;

void QVXCalLogDlg::ClearRows()
{
    m_log->ClearRows();
}

void QVXCalLogDlg::SetRegistry(QVXProvisorRegistry* registry, const std::string& header)
{
    m_registry = registry;
    m_header = header;
}

void QVXCalLogDlg::OnInitDialog()
{
    if (m_registry != nullptr)
    {
        m_panel = new QVXCalSpreadPnl(&m_registry->calSpread, m_header, m_log->Rows(), this);
        m_panel->show();
    }
    m_layoutReady = true;
    if (m_registry != nullptr)
        setGeometry(m_registry->calLogLeft, m_registry->calLogTop, m_registry->calLogWidth,
                    m_registry->calLogHeight);
    // A window not yet shown gets its resize event later, so the first layout is done by hand.
    Layout();
    WidenToGrid();
}

void QVXCalLogDlg::WidenToGrid()
{
    if (m_panel == nullptr)
        return;
    // Every column whole, the limits of each row in sight: a window narrower
    // than the grid grows by what the grid lacks, as far as the screen allows.
    const int missing = m_panel->WidthShowingAll() - (width() - 2 * MARGIN);
    if (missing <= 0)
        return;
    // If the grid needs 700 pixels and the window is 600 wide, 590 lie between the margins, 110
    // are missing and the window grows to 710, or to the screen's width if that is less.
    int widest = width() + missing;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        widest = std::min(widest, screen->availableGeometry().width());
    // On a screen narrower than the window the limit falls below the present width; the window is
    // then left as it is, not shrunk.
    if (widest > width())
        resize(widest, height());
}

std::string QVXCalLogDlg::PdfFolder()
{
    return DefaultPDFOutputFolder();
}

std::string QVXCalLogDlg::OnPrint()
{
    if (m_panel == nullptr)
        return std::string();
    std::error_code error;
    // An error here is not tested: without the folder, the print or the rename below fails and
    // reports it.
    std::filesystem::create_directories(PdfFolder(), error);
    const std::string path = PdfFolder() + PDF_FILE_NAME;
    // The last good report stays until the new one is whole.
    const std::string partial = PdfFolder() + PDF_PARTIAL_NAME;
    // Clears what an interrupted print may have left behind.
    std::filesystem::remove(partial, error);
    if (m_panel->Print(partial) <= 0)
    {
        std::filesystem::remove(partial, error);
        return std::string();
    }
    // The rename replaces an earlier report in one step. If it fails, the earlier report stays,
    // the new one is dropped and the caller gets an empty path although the pages were printed.
    std::filesystem::rename(partial, path, error);
    if (error)
    {
        std::filesystem::remove(partial, error);
        return std::string();
    }
    return path;
}

void QVXCalLogDlg::OnPrintClicked()
{
    // The report goes to a file, not a printer: say which.
    const std::string path = OnPrint();
    if (!path.empty())
        QVXMessageBox(std::string("PDF 已保存：\n") + path, QVX_MB_OK, QVX_MB_ICONINFORMATION);
    else
        QVXMessageBox(std::string("PDF 无法保存：\n") + PdfFolder() + PDF_FILE_NAME, QVX_MB_OK,
                      QVX_MB_ICONEXCLAMATION);
}

void QVXCalLogDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Layout();
}

void QVXCalLogDlg::Layout()
{
    if (!m_layoutReady)
        return;
    const int width = this->width();
    const int height = this->height();
    const QSize button = m_close->sizeHint();
    const int buttonTop = height - MARGIN - button.height();
    // The buttons are centred on one and two thirds of the width: at 600 pixels, buttons 80 wide
    // start at 160 and 360.
    m_close->setGeometry(width / 3 - button.width() / 2, buttonTop, button.width(), button.height());
    m_print->setGeometry(2 * width / 3 - button.width() / 2, buttonTop, button.width(), button.height());
    if (m_panel != nullptr)
        m_panel->setGeometry(MARGIN, MARGIN, width - 2 * MARGIN, buttonTop - PANEL_GAP - MARGIN);
}

void QVXCalLogDlg::done(int result)
{
    // Accepting and rejecting both end in done, so the place is kept however the dialog is closed.
    if (m_registry != nullptr)
    {
        m_registry->calLogLeft = x();
        m_registry->calLogTop = y();
        m_registry->calLogWidth = width();
        m_registry->calLogHeight = height();
    }
    QDialog::done(result);
}
