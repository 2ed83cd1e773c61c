/*
 * Lays out the about box from three strings that the build may supply as macros. BuildVersion
 * gathers them, the constructor turns each into a label, and Text reads a label back by its
 * numeric id.
 */
#include "QVXTesterAboutDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace
{
constexpr int FirstTextId = 1143;

QString OrQuestionMark(const std::string& text)
{
    return text.empty() ? QString("?") : QString::fromStdString(text);
}
} // namespace

QVXTesterAboutDlg::VersionInfo QVXTesterAboutDlg::BuildVersion()
{
    // A macro the build leaves undefined leaves its field empty, which OrQuestionMark later turns
    // into "?".
    VersionInfo info;
#ifdef QVX_FILE_VERSION
    info.fileVersion = QVX_FILE_VERSION;
#endif
#ifdef QVX_LEGAL_COPYRIGHT
    info.legalCopyright = QVX_LEGAL_COPYRIGHT;
#endif
#ifdef QVX_COMPANY_NAME
    info.companyName = QVX_COMPANY_NAME;
#endif
    return info;
}

QVXTesterAboutDlg::QVXTesterAboutDlg(QWidget* parent, const VersionInfo& version) : QDialog(parent)
{
    setObjectName("QVXTesterAboutDlg");
    setWindowTitle("Zezar KTRTester");
    auto* layout = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(windowIcon().pixmap(32, 32));
    layout->addWidget(icon, 0, 0, 3, 1);
    layout->addWidget(new QLabel("Versione KTRTester:", this), 0, 1);
    const std::string* values[3] = {&version.fileVersion, &version.legalCopyright, &version.companyName};
    for (int index = 0; index < 3; ++index)
    {
        m_texts[index] = new QLabel(OrQuestionMark(*values[index]), this);
        m_texts[index]->setObjectName(QString::number(FirstTextId + index));
        layout->addWidget(m_texts[index], index, 2);
    }
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("1");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, 3);
}

QString QVXTesterAboutDlg::Text(int id) const
{
    // Id 1145 gives index 2, the last label; 1142 or 1146 falls outside and yields a null string.
    const int index = id - FirstTextId;
    return index >= 0 && index < 3 ? m_texts[index]->text() : QString();
}
