#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QVXDataStore;
class QVXSite;
class QVXVTKKeyboardPnl;
class QVXWorkstation;

// The touch page on which the operator enters the site name and division
// that head every report. Changes go to the application's site object and,
// when valid, to the database; a workstation that names no site (or one that
// is gone) is linked to the stored site, so the next start finds it again.
class QVXSiteDlg : public QDialog
{
    Q_OBJECT

public:
    QVXSiteDlg(QVXDataStore& dataStore, QVXSite& site, QVXWorkstation* workstation = nullptr,
               QWidget* parent = nullptr);
    ~QVXSiteDlg() override;

    void OnInitDialog();
    int exec() override;
    // The back button: saves what changed and closes, unless the name is
    // missing.
    void OnBack();

    QLineEdit* SiteNameEdit() const { return m_name; }
    QLineEdit* DivisionEdit() const { return m_division; }
    QVXVTKKeyboardPnl* Keyboard() const { return m_keyboard; }
    QPushButton* BackButton() const { return m_back; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LinkWorkstation();

    QVXDataStore& m_dataStore;
    QVXSite& m_site;
    QVXWorkstation* m_workstation = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_division = nullptr;
    QVXVTKKeyboardPnl* m_keyboard = nullptr;
    QPushButton* m_back = nullptr;
    bool m_initialized = false;
    bool m_modified = false;
};
