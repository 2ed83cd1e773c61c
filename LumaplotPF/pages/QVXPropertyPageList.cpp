#include "QVXPropertyPageList.h"

#include "QVX3dFVCPpgRotation.h"
#include "QVXAssert.h"
#include "QVXFVCPpgAxis.h"
#include "QVXFVCPpgEfforts.h"
#include "QVXFVCPpgGeneral.h"
#include "QVXFVCPpgMontage.h"
#include "QVXFlowCalPpgAxis.h"
#include "QVXFlowCalPpgGeneral.h"
#include "QVXMVVPpgAxis.h"
#include "QVXMVVPpgGeneral.h"
#include "QVXPpgAbout.h"
#include "QVXPpgAveraging.h"
#include "QVXPpgColors.h"
#include "QVXPpgEfforts.h"
#include "QVXPpgMontage.h"
#include "QVXPropertyFrame.h"
#include "QVXSVCPpgAxis.h"
#include "QVXSVCPpgGeneral.h"

#include <functional>
#include <map>

namespace
{
struct ControlPages
{
    const char* control;
    std::vector<QString> pages;
};

const std::vector<ControlPages>& PageLists()
{
    static const std::vector<ControlPages> lists = {
        {"QVXFVCCtrl",
         {"QVXFVCPpgGeneral", "QVXFVCPpgAxis", "QVXFVCPpgMontage", "QVXFVCPpgEfforts", "QVXPpgColors",
          "QVXPpgAbout"}},
        {"QVXSVCCtrl",
         {"QVXSVCPpgGeneral", "QVXSVCPpgAxis", "QVXPpgMontage", "QVXPpgEfforts", "QVXPpgColors",
          "QVXPpgAbout"}},
        {"QVXMVVCtrl",
         {"QVXMVVPpgGeneral", "QVXMVVPpgAxis", "QVXPpgMontage", "QVXPpgEfforts", "QVXPpgColors",
          "QVXPpgAbout"}},
        {"QVX3dFVCCtrl",
         {"QVX3dFVCPpgRotation", "QVXPpgMontage", "QVXPpgEfforts", "QVXPpgColors", "QVXPpgAbout"}},
        {"QVXFlowCalCtrl", {"QVXFlowCalPpgGeneral", "QVXFlowCalPpgAxis", "QVXPpgAbout"}},
        {"QVXFEV1LungAgeCtrl", {"QVXPpgAbout"}},
    };
    return lists;
}

using PageMaker = std::function<QVXPropertyPage*(IQVXPlotColorSettings&)>;

const std::map<QString, PageMaker>& PageMakers()
{
    static const std::map<QString, PageMaker> makers = {
        {"QVXPpgAbout", [](IQVXPlotColorSettings&) { return new QVXPpgAbout; }},
        {"QVXPpgAveraging", [](IQVXPlotColorSettings&) { return new QVXPpgAveraging; }},
        {"QVXPpgColors", [](IQVXPlotColorSettings& colors) { return new QVXPpgColors(colors); }},
        {"QVXPpgEfforts", [](IQVXPlotColorSettings&) { return new QVXPpgEfforts; }},
        {"QVXPpgMontage", [](IQVXPlotColorSettings&) { return new QVXPpgMontage; }},
        {"QVXFVCPpgGeneral", [](IQVXPlotColorSettings&) { return new QVXFVCPpgGeneral; }},
        {"QVXFVCPpgAxis", [](IQVXPlotColorSettings&) { return new QVXFVCPpgAxis; }},
        {"QVXFVCPpgEfforts", [](IQVXPlotColorSettings&) { return new QVXFVCPpgEfforts; }},
        {"QVXFVCPpgMontage", [](IQVXPlotColorSettings&) { return new QVXFVCPpgMontage; }},
        {"QVXSVCPpgGeneral", [](IQVXPlotColorSettings&) { return new QVXSVCPpgGeneral; }},
        {"QVXSVCPpgAxis", [](IQVXPlotColorSettings&) { return new QVXSVCPpgAxis; }},
        {"QVXMVVPpgGeneral", [](IQVXPlotColorSettings&) { return new QVXMVVPpgGeneral; }},
        {"QVXMVVPpgAxis", [](IQVXPlotColorSettings&) { return new QVXMVVPpgAxis; }},
        {"QVXFlowCalPpgGeneral", [](IQVXPlotColorSettings&) { return new QVXFlowCalPpgGeneral; }},
        {"QVXFlowCalPpgAxis", [](IQVXPlotColorSettings&) { return new QVXFlowCalPpgAxis; }},
        {"QVX3dFVCPpgRotation", [](IQVXPlotColorSettings&) { return new QVX3dFVCPpgRotation; }},
    };
    return makers;
}
} // namespace

std::vector<QString> QVXPropertyPageList::PageNamesOf(const QString& controlClass)
{
    for (const ControlPages& list : PageLists())
    {
        if (controlClass == QLatin1String(list.control))
            return list.pages;
    }
    return {};
}

QVXPropertyPage* QVXPropertyPageList::MakePage(const QString& pageClass, IQVXPlotColorSettings& colors)
{
    const auto maker = PageMakers().find(pageClass);
    if (maker == PageMakers().end())
        return nullptr;
    return maker->second(colors);
}

QVXPropertyFrame* QVXPropertyPageList::MakeFrame(const QString& controlClass,
                                                 std::vector<IQVXPropertyAccess*> controls,
                                                 IQVXPlotColorSettings& colors, QWidget* parent)
{
    std::vector<QVXPropertyPage*> pages;
    for (const QString& name : PageNamesOf(controlClass))
    {
        if (QVXPropertyPage* page = MakePage(name, colors))
            pages.push_back(page);
        else
            QVX_REPORT("The property page \"%s\" is not known.", name.toUtf8().constData());
    }
    if (pages.empty())
        QVX_REPORT("The control \"%s\" has no property pages.", controlClass.toUtf8().constData());
    return new QVXPropertyFrame(controlClass + " Properties", std::move(pages), std::move(controls), parent);
}
