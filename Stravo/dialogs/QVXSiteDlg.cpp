#include "QVXSiteDlg.h"

#include "QVXDataStore.h"
#include "QVXShellLayout.h"
#include "QVXSite.h"
#include "QVXUIHooks.h"
#include "QVXVTKKeyboardPnl.h"
#include "QVXWorkstation.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QVXSiteDlg::QVXSiteDlg(QVXDataStore& dataStore, QVXSite& site, QVXWorkstation* workstation, QWidget* parent)
    : QDialog(parent), m_dataStore(dataStore), m_site(site), m_workstation(workstation)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

QVXSiteDlg::~QVXSiteDlg() = default;

void QVXSiteDlg::OnInitDialog()
{
    if (m_initialized)
        return;
    m_initialized = true;
    setFixedSize(QVXDialogUnitsToPixels(0, 0, 256, 192).size());

    auto* explanation =
        new QLabel("The Site Name will appear on the top line of every report.  The Division will "
                   "appear on the second line.",
                   this);
    explanation->setWordWrap(true);
    explanation->setGeometry(QVXDialogUnitsToPixels(6, 4, 242, 22));
    auto* nameLabel = new QLabel("Site Name:", this);
    nameLabel->setGeometry(QVXDialogUnitsToPixels(6, 29, 242, 8));
    auto* divisionLabel = new QLabel("Division:", this);
    divisionLabel->setGeometry(QVXDialogUnitsToPixels(6, 55, 242, 8));

    // The edits keep their place and width at three quarters of their height.
    m_name = new QLineEdit(this);
    QRect name = QVXDialogUnitsToPixels(6, 40, 243, 12);
    name.setHeight(name.height() * 3 / 4);
    m_name->setGeometry(name);
    m_division = new QLineEdit(this);
    QRect division = QVXDialogUnitsToPixels(6, 66, 243, 12);
    division.setHeight(division.height() * 3 / 4);
    m_division->setGeometry(division);

    m_keyboard = new QVXVTKKeyboardPnl(this);
    m_keyboard->CreatePanel(this);
    m_keyboard->setGeometry(QVXDialogUnitsToPixels(6, 82, 243, 77));
    m_keyboard->SetInputFocus(m_name, QVXVTKKeyboardPnl::Text);

    m_back = new QPushButton(this);
    m_back->setGeometry(QVXDialogUnitsToPixels(2, 165, 30, 25));
    m_back->setIcon(QVXBackButtonIcon());
    m_back->setIconSize(m_back->size() * 3 / 4);
    m_back->setToolTip("Back");
    connect(m_back, &QPushButton::clicked, this, &QVXSiteDlg::OnBack);

    m_name->setText(QString::fromStdString(m_site.GetSiteName()));
    m_name->selectAll();
    m_division->setText(QString::fromStdString(m_site.GetSiteDivision()));
    connect(m_name, &QLineEdit::textEdited, this, [this] { m_modified = true; });
    connect(m_division, &QLineEdit::textEdited, this, [this] { m_modified = true; });
    m_name->installEventFilter(this);
    m_division->installEventFilter(this);
    m_modified = false;
    move(0, 0);
    raise();
}

int QVXSiteDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

bool QVXSiteDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == m_name || watched == m_division))
        m_keyboard->SetInputFocus(static_cast<QWidget*>(watched), QVXVTKKeyboardPnl::Text);
    return QDialog::eventFilter(watched, event);
}

void QVXSiteDlg::OnBack()
{
    if (m_modified)
    {
        m_site.SetSiteName(m_name->text().toStdString());
        m_site.SetSiteDivision(m_division->text().toStdString());
        QVXValidationError error;
        if (!m_site.Validate(error))
        {
            m_name->setFocus();
            QVXMessageBox("Site Name is required!", QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
            return;
        }
        // The data store catches the database's errors and reports failure.
        if (m_dataStore.Store(&m_site) != DS_STORE_SUCCESS)
            QVXMessageBox("Can't store site!", QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        else
            LinkWorkstation();
    }
    reject();
}

void QVXSiteDlg::LinkWorkstation()
{
    if (m_workstation == nullptr || !m_workstation->Exists() ||
        m_workstation->GetSiteKey() == m_site.GetKey())
        return;
    // Only the link changes: the stored record keeps its own fields (the
    // object in memory carries the settings' hardware type).
    QVXWorkstation stored;
    stored.SetKey(m_workstation->GetKey());
    if (m_dataStore.Load(&stored, 0) != DS_LOAD_SUCCESS)
    {
        QVXMessageBox("Can't store workstation!", QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return;
    }
    stored.SetSiteKey(m_site.GetKey());
    if (m_dataStore.Store(&stored) != DS_STORE_SUCCESS)
    {
        QVXMessageBox("Can't store workstation!", QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return;
    }
    m_workstation->SetSiteKey(m_site.GetKey());
}
