#include "QVXCalLogDlg.h"

#include "QVXCalLog.h"
#include "QVXCalSpreadPnl.h"
#include "QVXPaths.h"
#include "QVXProvisorRegistry.h"
#include "QVXUIHooks.h"

#include <QPushButton>
#include <QResizeEvent>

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
    Layout();
}

std::string QVXCalLogDlg::PdfFolder()
{
    return QVXDataHome() + "PDF Report/";
}

std::string QVXCalLogDlg::OnPrint()
{
    if (m_panel == nullptr)
        return std::string();
    std::error_code error;
    std::filesystem::create_directories(PdfFolder(), error);
    const std::string path = PdfFolder() + PDF_FILE_NAME;
    // The file is written anew each time.
    std::filesystem::remove(path, error);
    return m_panel->Print(path) > 0 ? path : std::string();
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
    m_close->setGeometry(width / 3 - button.width() / 2, buttonTop, button.width(), button.height());
    m_print->setGeometry(2 * width / 3 - button.width() / 2, buttonTop, button.width(), button.height());
    if (m_panel != nullptr)
        m_panel->setGeometry(MARGIN, MARGIN, width - 2 * MARGIN, buttonTop - PANEL_GAP - MARGIN);
}

void QVXCalLogDlg::done(int result)
{
    if (m_registry != nullptr)
    {
        m_registry->calLogLeft = x();
        m_registry->calLogTop = y();
        m_registry->calLogWidth = width();
        m_registry->calLogHeight = height();
    }
    QDialog::done(result);
}
