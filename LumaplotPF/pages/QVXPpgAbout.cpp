/*
 * Shows the build's texts in labels inside a frame. The constructor makes the labels and sets the
 * product line in bold; InitPage then fills them with what BuildVersion gathered from macros.
 */
#include "QVXPpgAbout.h"

#include <QLabel>

#include <array>

namespace
{
using Kind = QVXPageControlKind;

const std::array<QVXPageControl, 5> Controls = {{
    {0, Kind::GroupBox, nullptr, {7, 4, 236, 100}},
    {253, Kind::Label, "Product Name", {20, 18, 210, 12}},
    {254, Kind::Label, nullptr, {20, 34, 210, 10}},
    {252, Kind::Label, "Copyright Notice", {20, 50, 210, 20}},
    {255, Kind::Label, nullptr, {20, 74, 210, 20}},
}};
} // namespace

// Each field keeps its default unless its macro is defined when this is compiled; a missing name
// thus reads "?", while missing comments stay empty.
QVXPpgAbout::VersionInfo QVXPpgAbout::BuildVersion()
{
    VersionInfo info;
#ifdef QVX_COMPANY_NAME
    info.companyName = QVX_COMPANY_NAME;
#endif
#ifdef QVX_LEGAL_COPYRIGHT
    info.legalCopyright = QVX_LEGAL_COPYRIGHT;
#endif
#ifdef QVX_PRODUCT_NAME
    info.productName = QVX_PRODUCT_NAME;
#endif
#ifdef QVX_PRODUCT_VERSION
    info.productVersion = QVX_PRODUCT_VERSION;
#endif
#ifdef QVX_PRODUCT_COMMENTS
    info.comments = QVX_PRODUCT_COMMENTS;
#endif
    return info;
}

QVXPpgAbout::QVXPpgAbout(QWidget* parent) : QVXPropertyPage("About", 0, parent)
{
    Build(Controls);
    // This has to follow Build, which makes the label, and the id must match an entry of Controls.
    QFont bold = Control(253)->font();
    bold.setBold(true);
    bold.setPixelSize(13);
    Control(253)->setFont(bold);
}

void QVXPpgAbout::InitPage()
{
    const VersionInfo info = BuildVersion();
    SetText(253, info.productName + " " + info.productVersion);
    SetText(254, info.companyName);
    SetText(252, info.legalCopyright);
    SetText(255, info.comments);
}
