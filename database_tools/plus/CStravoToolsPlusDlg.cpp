/*
 * Runs the launcher window: a table describes four buttons, CreateControls builds them and wires
 * their clicks, and a click ends in a message box, a detached start of the tools program, or the
 * window closing. No database is opened here. The one piece of state is the program folder given
 * at construction, to which the program's name is appended.
 */
#include "CStravoToolsPlusDlg.h"

#include "QVXFormat.h"
#include "QVXUIHooks.h"

#include <QFileInfo>
#include <QProcess>
#include <QPushButton>

namespace
{
const char* const toolsProgram = "StravoTools";

const QVXControlEntry CONTROLS[] = {
    {CStravoToolsPlusDlg::IDC_ATTACH, QVXControlKind::Button, 0, "Attach DB", {21, 47, 100, 22}},
    {CStravoToolsPlusDlg::IDC_DETACH, QVXControlKind::Button, 0, "Detach DB", {137, 47, 100, 22}},
    {CStravoToolsPlusDlg::IDC_START_TOOLS, QVXControlKind::Button, 0, "Stravo Tools", {21, 122, 100, 22}},
    {CStravoToolsPlusDlg::IDC_DONE, QVXControlKind::Button, 0, "Done", {137, 122, 100, 22}},
};
} // namespace

const char* const CStravoToolsPlusDlg::AttachText =
    "Database QVXDBase needs no attaching: the programs open it where it is, in the data folder or on the "
    "shared database server.";
const char* const CStravoToolsPlusDlg::DetachText =
    "Database QVXDBase needs no detaching: to move or copy it, make a backup with Stravo Tools.";

CStravoToolsPlusDlg::CStravoToolsPlusDlg(std::string programFolder, QWidget* parent)
    : QVXTouchPage(parent), m_programFolder(std::move(programFolder))
{
    setWindowTitle("StravoToolsPlus");
}

CStravoToolsPlusDlg::~CStravoToolsPlusDlg() = default;

void CStravoToolsPlusDlg::CreateControls()
{
    // The buttons exist only once BuildControls has made them from the table, so the connections
    // come after it.
    BuildControls(CONTROLS);
    connect(Button(IDC_ATTACH), &QPushButton::clicked, this, &CStravoToolsPlusDlg::OnAttach);
    connect(Button(IDC_DETACH), &QPushButton::clicked, this, &CStravoToolsPlusDlg::OnDetach);
    connect(Button(IDC_START_TOOLS), &QPushButton::clicked, this, &CStravoToolsPlusDlg::OnStartTools);
    connect(Button(IDC_DONE), &QPushButton::clicked, this, &QDialog::accept);
    Button(IDC_DONE)->setDefault(true);
}

void CStravoToolsPlusDlg::OnAttach()
{
    QVXMessageBox(AttachText, QVX_MB_OK, QVX_MB_ICONINFORMATION);
}

void CStravoToolsPlusDlg::OnDetach()
{
    QVXMessageBox(DetachText, QVX_MB_OK, QVX_MB_ICONINFORMATION);
}

void CStravoToolsPlusDlg::OnStartTools()
{
    // The two parts are joined as they are, so the folder has to end in a slash: "/apps/" gives
    // "/apps/StravoTools".
    const std::string path = m_programFolder + toolsProgram;
    // A folder of that name counts as not existing too. A file that is there but cannot be
    // executed passes this test and is reported by the failed start below.
    if (!QFileInfo(QString::fromStdString(path)).isFile())
    {
        QVXMessageBox(QVXFormat("%s does not exist.", path.c_str()), QVX_MB_OK);
        return;
    }
    // An argument vector: a folder with blanks needs no quoting. The
    // launcher neither waits for the tools nor looks at how they end.
    if (!QProcess::startDetached(QString::fromStdString(path), {}))
        QVXMessageBox(QVXFormat("%s could not be started.", path.c_str()), QVX_MB_OK);
}
