/*
 * Maps a graph control's class name to the property pages of its dialog and builds that dialog.
 * Two tables do the work: one lists page names and a title for each control class, the other maps
 * a page name to a function that constructs the page. MakeFrameFor wraps a live control and the
 * colour settings, MakeFrame looks up the names and makes the pages, and the frame receives them
 * all. Install registers this path with QVXGraphControl while static objects are initialised, so
 * the Properties command needs no further set-up.
 */
#include "QVXPropertyPageList.h"

#include "QVX3dFVCPpgRotation.h"
#include "QVXAssert.h"
#include "QVXBRPTrendPpgAxis.h"
#include "QVXBRPTrendPpgEfforts.h"
#include "QVXBRPTrendPpgGeneral.h"
#include "QVXFOTImpedancePpgAxis.h"
#include "QVXFOTImpedancePpgGeneral.h"
#include "QVXFOTPpgAxis.h"
#include "QVXFOTPpgGeneral.h"
#include "QVXFVCPpgAxis.h"
#include "QVXFVCPpgEfforts.h"
#include "QVXFVCPpgGeneral.h"
#include "QVXFVCPpgMontage.h"
#include "QVXDLCODxPpgGeneral.h"
#include "QVXDeltaCO2PpgAxis.h"
#include "QVXDeltaCO2PpgGeneral.h"
#include "QVXDLCOPpgAxis.h"
#include "QVXDLCOPpgGeneral.h"
#include "QVXFlowCalPpgAxis.h"
#include "QVXFlowCalPpgGeneral.h"
#include "QVXGraphControl.h"
#include "QVXGraphControlPropertyAccess.h"
#include "QVXLumaplotPFApp.h"
#include "QVXModulePlotColors.h"
#include "QVXMIPMEPPpgAxis.h"
#include "QVXMIPMEPPpgGeneral.h"
#include "QVXMVVPpgAxis.h"
#include "QVXMVVPpgGeneral.h"
#include "QVXP100PpgAxis.h"
#include "QVXP100PpgGeneral.h"
#include "QVXPpgAbout.h"
#include "QVXPpgAveraging.h"
#include "QVXPpgColors.h"
#include "QVXPpgEfforts.h"
#include "QVXPpgMontage.h"
#include "QVXPpgVariables.h"
#include "QVXPropertyFrame.h"
#include "QVXSVCPpgAxis.h"
#include "QVXSVCPpgGeneral.h"
#include "QVXTrendPpgAxis.h"
#include "QVXTrendPpgEfforts.h"
#include "QVXTrendPpgGeneral.h"
#include "QVXStrapPpgAxis.h"
#include "QVXStrapPpgGeneral.h"
#include "QVXSBN2PpgAxis.h"
#include "QVXSBN2PpgGeneral.h"
#include "QVXLungVolumesPpgAxis.h"
#include "QVXLungVolumesPpgGeneral.h"
#include "QVXPlethPpgAxis.h"
#include "QVXPlethPpgGeneral.h"
#include "QVXPlethPpgPlots.h"
#include "QVXStaticPpgAxis.h"
#include "QVXStaticPpgGeneral.h"
#include "QVXDynamicPpgAxis.h"
#include "QVXDynamicPpgGeneral.h"

#include <functional>
#include <map>
#include <memory>

namespace
{
// One row of the page table: the class name to match, the title without the word "Properties", and
// the page names in tab order. A row holds names and not pages, so it can be read without creating
// widgets.
struct ControlPages
{
    const char* control;
    const char* title;
    std::vector<QString> pages;
};

// Built at the first call and unchanged afterwards, so pointers to its rows stay valid until the
// program ends. The order inside a row is the order of the tabs; About closes each row. Pages such
// as QVXPpgMontage are shared by many controls, while the FVC control names its own montage and
// efforts pages instead.
const std::vector<ControlPages>& PageLists()
{
    static const std::vector<ControlPages> lists = {
        {"QVXFVCCtrl",
         "FVC Graph",
         {"QVXFVCPpgGeneral", "QVXFVCPpgAxis", "QVXFVCPpgMontage", "QVXFVCPpgEfforts", "QVXPpgColors",
          "QVXPpgAbout"}},
        {"QVXSVCCtrl",
         "SVC Graph",
         {"QVXSVCPpgGeneral", "QVXSVCPpgAxis", "QVXPpgMontage", "QVXPpgEfforts", "QVXPpgColors",
          "QVXPpgAbout"}},
        {"QVXMVVCtrl",
         "MVV Graph",
         {"QVXMVVPpgGeneral", "QVXMVVPpgAxis", "QVXPpgMontage", "QVXPpgEfforts", "QVXPpgColors",
          "QVXPpgAbout"}},
        {"QVX3dFVCCtrl",
         "3-D FVC Graph",
         {"QVX3dFVCPpgRotation", "QVXPpgMontage", "QVXPpgEfforts", "QVXPpgColors", "QVXPpgAbout"}},
        {"QVXFlowCalCtrl",
         "Flow Calibration Graph",
         {"QVXFlowCalPpgGeneral", "QVXFlowCalPpgAxis", "QVXPpgAbout"}},
        {"QVXFEV1LungAgeCtrl", "FEV1 Lung Age Graph", {"QVXPpgAbout"}},
        {"QVXDLCODxCtrl", "DLCO Dx Graph", {"QVXDLCODxPpgGeneral", "QVXPpgAbout"}},
        {"QVXDeltaCO2Ctrl",
         "DeltaCO2 Graph",
         {"QVXDeltaCO2PpgGeneral", "QVXDeltaCO2PpgAxis", "QVXPpgMontage", "QVXPpgEfforts", "QVXPpgColors",
          "QVXPpgAbout"}},
        {"QVXStrapCtrl",
         "Strap Graph",
         {"QVXStrapPpgGeneral", "QVXStrapPpgAxis", "QVXPpgMontage", "QVXPpgEfforts", "QVXPpgColors",
          "QVXPpgAbout"}},
        {"QVXMIPMEPCtrl",
         "MIPMEP Graph",
         {"QVXMIPMEPPpgGeneral", "QVXMIPMEPPpgAxis", "QVXPpgMontage", "QVXPpgEfforts", "QVXPpgColors",
          "QVXPpgAbout"}},
        {"QVXP100Ctrl",
         "P100 Graph",
         {"QVXP100PpgGeneral", "QVXP100PpgAxis", "QVXPpgMontage", "QVXPpgEfforts", "QVXPpgColors",
          "QVXPpgAbout"}},
        {"QVXFOTCtrl",
         "FOT Graph",
         {"QVXFOTPpgGeneral", "QVXFOTPpgAxis", "QVXPpgMontage", "QVXPpgEfforts", "QVXPpgColors",
          "QVXPpgAbout"}},
        {"QVXFOTImpedanceCtrl",
         "FOT Impedance Graph",
         {"QVXFOTImpedancePpgGeneral", "QVXFOTImpedancePpgAxis", "QVXPpgMontage", "QVXPpgEfforts",
          "QVXPpgColors", "QVXPpgAbout"}},
        {"QVXPlethCtrl",
         "Pleth Graph",
         {"QVXPlethPpgGeneral", "QVXPlethPpgAxis", "QVXPlethPpgPlots", "QVXPpgMontage", "QVXPpgEfforts",
          "QVXPpgColors", "QVXPpgAbout"}},
        {"QVXStaticCtrl",
         "Static Graph",
         {"QVXStaticPpgGeneral", "QVXStaticPpgAxis", "QVXPpgMontage", "QVXPpgEfforts", "QVXPpgColors",
          "QVXPpgAbout"}},
        {"QVXDynamicCtrl",
         "Dynamic Graph",
         {"QVXDynamicPpgGeneral", "QVXDynamicPpgAxis", "QVXPpgMontage", "QVXPpgEfforts", "QVXPpgColors",
          "QVXPpgAbout"}},
        {"QVXDLCOCtrl",
         "DLCO Graph",
         {"QVXDLCOPpgGeneral", "QVXDLCOPpgAxis", "QVXPpgMontage", "QVXPpgEfforts", "QVXPpgColors",
          "QVXPpgAbout"}},
        {"QVXTrendCtrl",
         "Trend Graph",
         {"QVXTrendPpgGeneral", "QVXTrendPpgAxis", "QVXTrendPpgEfforts", "QVXPpgVariables", "QVXPpgMontage",
          "QVXPpgColors", "QVXPpgAveraging", "QVXPpgAbout"}},
        {"QVXSBN2Ctrl",
         "SBN2 Graph",
         {"QVXSBN2PpgGeneral", "QVXSBN2PpgAxis", "QVXPpgMontage", "QVXPpgEfforts", "QVXPpgColors",
          "QVXPpgAbout"}},
        {"QVXLungVolumesCtrl",
         "Lung Volumes Graph",
         {"QVXLungVolumesPpgGeneral", "QVXLungVolumesPpgAxis", "QVXPpgAbout"}},
        {"QVXBRPTrendCtrl",
         "BRP Trend Graph",
         {"QVXBRPTrendPpgGeneral", "QVXBRPTrendPpgAxis", "QVXPpgMontage", "QVXBRPTrendPpgEfforts",
          "QVXPpgVariables", "QVXPpgColors", "QVXPpgAbout"}},
    };
    return lists;
}

using PageMaker = std::function<QVXPropertyPage*(IQVXPlotColorSettings&)>;

// Turns a page name into a new page, since C++ cannot construct a class from its name alone. Every
// maker has the same signature, although only QVXPpgColors uses the colour settings. A page named
// in PageLists needs an entry here under exactly the same spelling; otherwise MakeFrame reports it
// and leaves its tab out. The order of these entries has no effect on the tabs.
const std::map<QString, PageMaker>& PageMakers()
{
    static const std::map<QString, PageMaker> makers = {
        {"QVXPpgAbout", [](IQVXPlotColorSettings&) { return new QVXPpgAbout; }},
        {"QVXPpgAveraging", [](IQVXPlotColorSettings&) { return new QVXPpgAveraging; }},
        {"QVXPpgColors", [](IQVXPlotColorSettings& colors) { return new QVXPpgColors(colors); }},
        {"QVXPpgEfforts", [](IQVXPlotColorSettings&) { return new QVXPpgEfforts; }},
        {"QVXPpgMontage", [](IQVXPlotColorSettings&) { return new QVXPpgMontage; }},
        {"QVXPpgVariables", [](IQVXPlotColorSettings&) { return new QVXPpgVariables; }},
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
        {"QVXDLCOPpgGeneral", [](IQVXPlotColorSettings&) { return new QVXDLCOPpgGeneral; }},
        {"QVXDLCOPpgAxis", [](IQVXPlotColorSettings&) { return new QVXDLCOPpgAxis; }},
        {"QVXDLCODxPpgGeneral", [](IQVXPlotColorSettings&) { return new QVXDLCODxPpgGeneral; }},
        {"QVXDeltaCO2PpgGeneral", [](IQVXPlotColorSettings&) { return new QVXDeltaCO2PpgGeneral; }},
        {"QVXDeltaCO2PpgAxis", [](IQVXPlotColorSettings&) { return new QVXDeltaCO2PpgAxis; }},
        {"QVXTrendPpgGeneral", [](IQVXPlotColorSettings&) { return new QVXTrendPpgGeneral; }},
        {"QVXTrendPpgAxis", [](IQVXPlotColorSettings&) { return new QVXTrendPpgAxis; }},
        {"QVXTrendPpgEfforts", [](IQVXPlotColorSettings&) { return new QVXTrendPpgEfforts; }},
        {"QVXBRPTrendPpgGeneral", [](IQVXPlotColorSettings&) { return new QVXBRPTrendPpgGeneral; }},
        {"QVXBRPTrendPpgAxis", [](IQVXPlotColorSettings&) { return new QVXBRPTrendPpgAxis; }},
        {"QVXBRPTrendPpgEfforts", [](IQVXPlotColorSettings&) { return new QVXBRPTrendPpgEfforts; }},
        {"QVXStrapPpgGeneral", [](IQVXPlotColorSettings&) { return new QVXStrapPpgGeneral; }},
        {"QVXStrapPpgAxis", [](IQVXPlotColorSettings&) { return new QVXStrapPpgAxis; }},
        {"QVXSBN2PpgGeneral", [](IQVXPlotColorSettings&) { return new QVXSBN2PpgGeneral; }},
        {"QVXSBN2PpgAxis", [](IQVXPlotColorSettings&) { return new QVXSBN2PpgAxis; }},
        {"QVXLungVolumesPpgGeneral", [](IQVXPlotColorSettings&) { return new QVXLungVolumesPpgGeneral; }},
        {"QVXLungVolumesPpgAxis", [](IQVXPlotColorSettings&) { return new QVXLungVolumesPpgAxis; }},
        {"QVXMIPMEPPpgGeneral", [](IQVXPlotColorSettings&) { return new QVXMIPMEPPpgGeneral; }},
        {"QVXMIPMEPPpgAxis", [](IQVXPlotColorSettings&) { return new QVXMIPMEPPpgAxis; }},
        {"QVXP100PpgGeneral", [](IQVXPlotColorSettings&) { return new QVXP100PpgGeneral; }},
        {"QVXP100PpgAxis", [](IQVXPlotColorSettings&) { return new QVXP100PpgAxis; }},
        {"QVXFOTPpgGeneral", [](IQVXPlotColorSettings&) { return new QVXFOTPpgGeneral; }},
        {"QVXFOTPpgAxis", [](IQVXPlotColorSettings&) { return new QVXFOTPpgAxis; }},
        {"QVXFOTImpedancePpgGeneral", [](IQVXPlotColorSettings&) { return new QVXFOTImpedancePpgGeneral; }},
        {"QVXFOTImpedancePpgAxis", [](IQVXPlotColorSettings&) { return new QVXFOTImpedancePpgAxis; }},
        {"QVXPlethPpgGeneral", [](IQVXPlotColorSettings&) { return new QVXPlethPpgGeneral; }},
        {"QVXPlethPpgAxis", [](IQVXPlotColorSettings&) { return new QVXPlethPpgAxis; }},
        {"QVXPlethPpgPlots", [](IQVXPlotColorSettings&) { return new QVXPlethPpgPlots; }},
        {"QVXStaticPpgGeneral", [](IQVXPlotColorSettings&) { return new QVXStaticPpgGeneral; }},
        {"QVXStaticPpgAxis", [](IQVXPlotColorSettings&) { return new QVXStaticPpgAxis; }},
        {"QVXDynamicPpgGeneral", [](IQVXPlotColorSettings&) { return new QVXDynamicPpgGeneral; }},
        {"QVXDynamicPpgAxis", [](IQVXPlotColorSettings&) { return new QVXDynamicPpgAxis; }},
    };
    return makers;
}

// Searches the rows from the top for an exact, case-sensitive match; null when the class is not
// listed. The result points into the static table, so callers neither delete it nor need to copy
// it.
const ControlPages* PagesOf(const QString& controlClass)
{
    for (const ControlPages& list : PageLists())
    {
        if (controlClass == QLatin1String(list.control))
            return &list;
    }
    return nullptr;
}
} // namespace

// Gives the caller its own copy of the names, which it may change without touching the table. An
// unlisted class gives an empty list here, and no report; MakeFrame does the reporting.
std::vector<QString> QVXPropertyPageList::PageNamesOf(const QString& controlClass)
{
    const ControlPages* list = PagesOf(controlClass);
    return list != nullptr ? list->pages : std::vector<QString>();
}

// Each call constructs a new page without passing it a parent, so the caller must hand it on or
// delete it. The lookup uses find, which leaves the table unchanged for an unknown name. The
// colours are passed by reference and must live as long as a page that uses them.
QVXPropertyPage* QVXPropertyPageList::MakePage(const QString& pageClass, IQVXPlotColorSettings& colors)
{
    const auto maker = PageMakers().find(pageClass);
    if (maker == PageMakers().end())
        return nullptr;
    return maker->second(colors);
}

// Makes the pages one by one in table order and hands them to a new frame together with the
// controls to edit. Problems are reported but do not stop it: a frame is returned even when no
// page could be made, so callers get no null to test for. The caller must also keep the colour
// settings alive while the pages use them.
QVXPropertyFrame* QVXPropertyPageList::MakeFrame(const QString& controlClass,
                                                 std::vector<IQVXPropertyAccess*> controls,
                                                 IQVXPlotColorSettings& colors, QWidget* parent)
{
    std::vector<QVXPropertyPage*> pages;
    for (const QString& name : PageNamesOf(controlClass))
    {
        // An unknown name costs only its own tab. The pages that could be made keep their relative
        // order.
        if (QVXPropertyPage* page = MakePage(name, colors))
            pages.push_back(page);
        else
            QVX_REPORT("The property page \"%s\" is not known.", name.toUtf8().constData());
    }
    // Reached for an unlisted class, and also for a listed one when none of its page names has a
    // maker.
    if (pages.empty())
        QVX_REPORT("The control \"%s\" has no property pages.", controlClass.toUtf8().constData());
    const ControlPages* list = PagesOf(controlClass);
    // "QVXFVCCtrl" gives "FVC Graph Properties". A class without a row falls back to its own name,
    // so the title is still not empty.
    const QString title = list != nullptr ? QString::fromLatin1(list->title) : controlClass;
    return new QVXPropertyFrame(title + " Properties", std::move(pages), std::move(controls), parent);
}

// Prepares what MakeFrame expects its caller to keep alive: the access to the control and the
// colour settings, both made anew for every frame. The control is held by address and must outlive
// the frame.
QVXPropertyFrame* QVXPropertyPageList::MakeFrameFor(QVXGraphControl& control, QWidget* parent)
{
    auto access = std::make_shared<QVXGraphControlPropertyAccess>(&control);
    auto colors = std::make_shared<QVXModulePlotColors>(QVXLumaplotPFApp::Instance().Registry());
    // className() names the most derived class that has its own Q_OBJECT. A subclass that declares
    // the macro therefore needs its own row in PageLists, while one without it is found under the
    // name of its base class.
    QVXPropertyFrame* frame =
        MakeFrame(QString::fromLatin1(control.metaObject()->className()), {access.get()}, *colors, parent);
    // The frame was given only a raw pointer and a reference to these objects, and the local
    // shared pointers end with this function. Handing them to the frame is what lets it go on
    // using both after the return.
    frame->Keep(access);
    frame->Keep(colors);
    return frame;
}

// Only stores the function that shows the frame; no page or table is built yet. That matters
// because it runs during static initialisation, before main and before a QApplication can be
// relied on, when creating widgets would fail. The tables are first built when a frame is asked
// for.
void QVXPropertyPageList::Install()
{
    QVXGraphControl::SetPropertyFrame(
        [](QVXGraphControl& control)
        {
            // The frame has the control as parent but is deleted as soon as exec() returns,
            // instead of piling up as a child of the control each time the command is used. The
            // next use makes new pages.
            std::unique_ptr<QVXPropertyFrame> frame(MakeFrameFor(control, &control));
            frame->exec();
        });
}

namespace
{
// Every program that links the controls gets their pages.
const bool pagesInstalled = (QVXPropertyPageList::Install(), true);
} // namespace
