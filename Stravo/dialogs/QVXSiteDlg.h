#pragma once

#include "QVXTouchPage.h"

class QLineEdit;
class QVXDataStore;
class QVXSite;
class QVXWorkstation;

// The touch page on which the operator enters the site name and division
// that head every report. Changes go to the application's site object and,
// when valid, to the database; a workstation that names no site (or one that
// is gone) is linked to the stored site, so the next start finds it again.
// A site other workstations name changes for them only after a question
// that offers a site of this workstation's own instead; a name another site
// holds is refused.
class QVXSiteDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    QVXSiteDlg(QVXDataStore& dataStore, QVXSite& site, QVXWorkstation* workstation = nullptr,
               QWidget* parent = nullptr);
    ~QVXSiteDlg() override;

    // Control ids of the page.
    enum ControlId
    {
        IDC_SITE_NAME = 1001,
        IDC_SITE_DIVISION = 1002,
        IDC_BACK = 1161,
    };

    // The back button: saves what changed and closes, unless the name is
    // missing or another site's.
    void OnBack() override;

    QLineEdit* SiteNameEdit() const { return m_name; }
    QLineEdit* DivisionEdit() const { return m_division; }

protected:
    void CreateControls() override;
    void FillFromDomain() override;

private:
    // False while the page must stay open (a name missing or taken).
    bool SaveSite();
    bool NameIsFree(QVXSite& site);
    // Workstations other than this one that name the site; -1 when they
    // cannot be read.
    int OtherWorkstationsOfSite() const;
    void LinkWorkstation();

    QVXDataStore& m_dataStore;
    QVXSite& m_site;
    QVXWorkstation* m_workstation = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_division = nullptr;
    bool m_modified = false;
};
