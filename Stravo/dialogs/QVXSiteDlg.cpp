#include "QVXSiteDlg.h"

#include "QVXDataStore.h"
#include "QVXStravoStrings.h"
#include "QVXSite.h"
#include "QVXUIHooks.h"
#include "QVXVTKKeyboardPnl.h"
#include "QVXWorkstation.h"

#include <QLineEdit>

namespace
{
const QVXControlEntry CONTROLS[] = {
    {0, QVXControlKind::WrappedLabel, IDS_SITE_EXPLANATION, nullptr, {6, 4, 242, 22}},
    {0, QVXControlKind::Label, IDS_SITE_NAME, nullptr, {6, 29, 242, 8}},
    {0, QVXControlKind::Label, IDS_SITE_DIVISION, nullptr, {6, 55, 242, 8}},
    // The edits are three quarters of their template height.
    {QVXSiteDlg::IDC_SITE_NAME, QVXControlKind::Edit, 0, nullptr, {6, 40, 243, 9}},
    {QVXSiteDlg::IDC_SITE_DIVISION, QVXControlKind::Edit, 0, nullptr, {6, 66, 243, 9}},
    {QVXSiteDlg::IDC_BACK, QVXControlKind::BackButton, IDS_BACK, nullptr, {2, 165, 30, 25}},
};
} // namespace

QVXSiteDlg::QVXSiteDlg(QVXDataStore& dataStore, QVXSite& site, QVXWorkstation* workstation, QWidget* parent)
    : QVXTouchPage(parent), m_dataStore(dataStore), m_site(site), m_workstation(workstation)
{
}

QVXSiteDlg::~QVXSiteDlg() = default;

void QVXSiteDlg::CreateControls()
{
    BuildControls(CONTROLS);
    m_name = ControlAs<QLineEdit>(IDC_SITE_NAME);
    m_division = ControlAs<QLineEdit>(IDC_SITE_DIVISION);
    AttachKeyboard({6, 82, 243, 77});
    AddKeyboardField(m_name, QVXVTKKeyboardPnl::Text);
    AddKeyboardField(m_division, QVXVTKKeyboardPnl::Text);
}

void QVXSiteDlg::FillFromDomain()
{
    m_name->setText(QString::fromStdString(m_site.GetSiteName()));
    m_name->selectAll();
    m_division->setText(QString::fromStdString(m_site.GetSiteDivision()));
    connect(m_name, &QLineEdit::textEdited, this, [this] { m_modified = true; });
    connect(m_division, &QLineEdit::textEdited, this, [this] { m_modified = true; });
    m_modified = false;
    RetargetKeyboard(m_name);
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
            QVXMessageBox(QVXStravoLoadString(IDS_SITE_NAME_REQUIRED), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
            return;
        }
        // The data store catches the database's errors and reports failure.
        if (m_dataStore.Store(&m_site) != DS_STORE_SUCCESS)
            QVXMessageBox(QVXStravoLoadString(IDS_CANT_STORE_SITE), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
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
        QVXMessageBox(QVXStravoLoadString(IDS_CANT_STORE_WORKSTATION), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return;
    }
    stored.SetSiteKey(m_site.GetKey());
    if (m_dataStore.Store(&stored) != DS_STORE_SUCCESS)
    {
        QVXMessageBox(QVXStravoLoadString(IDS_CANT_STORE_WORKSTATION), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return;
    }
    m_workstation->SetSiteKey(m_site.GetKey());
}
