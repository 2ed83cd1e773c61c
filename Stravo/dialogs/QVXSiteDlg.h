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
    // missing.
    void OnBack() override;

    QLineEdit* SiteNameEdit() const { return m_name; }
    QLineEdit* DivisionEdit() const { return m_division; }

protected:
    void CreateControls() override;
    void FillFromDomain() override;

private:
    void LinkWorkstation();

    QVXDataStore& m_dataStore;
    QVXSite& m_site;
    QVXWorkstation* m_workstation = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_division = nullptr;
    bool m_modified = false;
};
