#pragma once

#include "QVXTouchPage.h"

#include <string>

#include <QPushButton>

// The launcher: starts the database tools. Attach and detach are kept as
// buttons, but the databases here are never attached or detached: a
// SQLite database is a file the programs open where it lies, and a shared
// PostgreSQL database is always on its server. The buttons say so.
class CStravoToolsPlusDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    enum ControlId
    {
        IDC_DONE = 1,
        IDC_DETACH = 1000,
        IDC_ATTACH = 1001,
        IDC_START_TOOLS = 1003,
    };

    // The program folder is where the tools program is looked for.
    explicit CStravoToolsPlusDlg(std::string programFolder, QWidget* parent = nullptr);
    ~CStravoToolsPlusDlg() override;

    void OnAttach();
    void OnDetach();
    void OnStartTools();

    QPushButton* Button(int id) const { return ControlAs<QPushButton>(id); }

    static const char* const AttachText;
    static const char* const DetachText;

protected:
    void CreateControls() override;

private:
    std::string m_programFolder;
};
