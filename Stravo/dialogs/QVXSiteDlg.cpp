/*
 * Lets the operator edit a site's name and division on a touch page and carries the result into
 * the shared site object and the data store. FillFromDomain loads the fields and starts tracking
 * edits; OnBack sends edited text through SaveSite, which checks a copy, asks about other
 * workstations that name the site and then stores. SaveSite returns false only when the page has
 * to stay open for another name; a failed store shows a message and still lets the page close.
 * LinkWorkstation runs only after a successful store, because it writes the site's key into the
 * workstation record.
 */
#include "QVXSiteDlg.h"

#include "QVXDataStore.h"
#include "QVXFormat.h"
#include "QVXStravoStrings.h"
#include "QVXSite.h"
#include "QVXUIHooks.h"
#include "QVXVTKKeyboardPnl.h"
#include "QVXWorkstation.h"
#include "QVXWorkstationsCollection.h"

#include <QLineEdit>

namespace
{
// Rows with id 0 are captions that are not looked up again; CreateControls fetches the two edits
// by their ids.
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
    // An untouched page closes without any check, so a site that has no name yet can be left as it
    // is.
    if (m_modified && !SaveSite())
        return;
    reject();
}

bool QVXSiteDlg::SaveSite()
{
    // The edits go into a copy, so m_site keeps its old values until the checks below have passed.
    QVXSite edited = m_site;
    edited.SetSiteName(m_name->text().toStdString());
    edited.SetSiteDivision(m_division->text().toStdString());
    QVXValidationError error;
    if (!edited.Validate(error))
    {
        m_name->setFocus();
        QVXMessageBox(QVXStravoLoadString(IDS_SITE_NAME_REQUIRED), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return false;
    }
    // Typing a letter and deleting it sets m_modified too; such an edit ends here with nothing
    // written.
    if (m_site.Exists() && edited.GetSiteName() == m_site.GetSiteName() &&
        edited.GetSiteDivision() == m_site.GetSiteDivision())
        return true;
    // Two sites of one name could not be told apart on a report heading.
    if ((!m_site.Exists() || edited.GetSiteName() != m_site.GetSiteName()) && !NameIsFree(edited))
        return false;

    // A negative count means the question below cannot be asked truthfully, so the edit is
    // dropped, m_site stays unchanged and the page closes.
    const int others = OtherWorkstationsOfSite();
    if (others < 0)
    {
        QVXMessageBox(QVXStravoLoadString(IDS_CANT_STORE_SITE), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return true;
    }
    // The other workstations' visits and reports are headed by this site
    // too: it changes for them only when the operator says so.
    bool ownSite = false;
    if (others > 0)
    {
        // With others = 2 the text speaks of "2 other workstations" and offers to change the site
        // for all 3, this one included.
        const std::string question = QVXFormat(
            "The site \"%s\" is also the site of %d other workstation%s: its name and division head their "
            "visits and reports too.\n\nYes: change it for all %d workstations.\nNo: make \"%s\" a site of "
            "this workstation alone.",
            m_site.GetSiteName().c_str(), others, others == 1 ? "" : "s", others + 1,
            edited.GetSiteName().c_str());
        ownSite = QVXMessageBox(question, QVX_MB_YESNO, QVX_MB_ICONQUESTION, QVX_IDNO) != QVX_IDYES;
    }
    if (ownSite)
    {
        // A new object instead of a copy of edited: the copy carries the key of the shared record,
        // which has to stay as it is for the other workstations.
        QVXSite own;
        own.SetSiteName(edited.GetSiteName());
        own.SetSiteDivision(edited.GetSiteDivision());
        // The check above is skipped when only the division changed, but a new record would then
        // repeat the shared site's name, so the name is checked here in any case.
        if (!NameIsFree(own))
            return false;
        // The data store catches the database's errors and reports failure.
        if (m_dataStore.Store(&own) != DS_STORE_SUCCESS)
        {
            QVXMessageBox(QVXStravoLoadString(IDS_CANT_STORE_SITE), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
            return true;
        }
        // m_site has to be replaced before LinkWorkstation runs, which takes the key from m_site.
        m_site = own;
        LinkWorkstation();
        return true;
    }
    // A site that could not be stored still heads this run's reports.
    m_site = edited;
    if (m_dataStore.Store(&m_site) != DS_STORE_SUCCESS)
        QVXMessageBox(QVXStravoLoadString(IDS_CANT_STORE_SITE), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
    else
        LinkWorkstation();
    return true;
}

bool QVXSiteDlg::NameIsFree(QVXSite& site)
{
    if (m_dataStore.IsUnique(&site))
        return true;
    m_name->setFocus();
    m_name->selectAll();
    QVXMessageBox(QVXFormat("Another site is named \"%s\" already.\n\nEnter a Site Name no other site has.",
                            site.GetSiteName().c_str()),
                  QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
    return false;
}

// Loads the workstations filed under the site's key and counts those whose key differs from this
// workstation's: three loaded with this one among them give 2. Without a workstation each one
// loaded counts. A site not stored yet gives 0.
int QVXSiteDlg::OtherWorkstationsOfSite() const
{
    if (!m_site.Exists() || m_site.GetKey().GetKey().empty())
        return 0;
    const bool thisOneNamesIt =
        m_workstation != nullptr && m_workstation->Exists() && m_workstation->GetSiteKey() == m_site.GetKey();
    // An empty list loads as a failure too; with this workstation naming
    // the site the list cannot be empty.
    QVXWorkstationsCollection named;
    named.SetOwnerKey(m_site.GetKey());
    if (m_dataStore.Load(&named) != DS_LOAD_SUCCESS)
        return thisOneNamesIt ? -1 : 0;
    int others = 0;
    for (int index = 0; index < named.GetCount(); ++index)
    {
        const QVXWorkstation* workstation = named.GetItemAs(index);
        if (workstation != nullptr &&
            (m_workstation == nullptr || workstation->GetKey() != m_workstation->GetKey()))
            ++others;
    }
    return others;
}

// Loads the stored record, changes its site key and stores it; the object in memory follows last,
// so it does not name the new site when a step before has failed.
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
