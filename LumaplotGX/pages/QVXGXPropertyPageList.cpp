/*
 * Maps a control's class name to a list of page names, makes the pages from those names and puts
 * them into a property frame. MakeFrameFor joins these steps for one live control and supplies the
 * access object through which the pages edit it. Install registers this as the way graph controls
 * open their properties, together with the zoom and curve fit dialogs, and runs during static
 * initialization.
 */
#include "QVXGXPropertyPageList.h"

#include "QVXGXPpgEsoterica.h"
#include "QVXGXPpgGeneral.h"
#include "QVXGXPpgXAxis.h"
#include "QVXGXPpgYAxis.h"
#include "QVXGXZoomDlg.h"
#include "QVXCurveFitsDlg.h"
#include "QVXExerScriptPpgColors.h"
#include "QVXGXCtrl.h"
#include "QVXO2KineticsPpgGeneral.h"
#include "QVXGraphControl.h"
#include "QVXGraphControlPropertyAccess.h"
#include "QVXPpgAbout.h"
#include "QVXPpgAveraging.h"
#include "QVXPropertyFrame.h"
#include "QVXPropertyPageList.h"

#include <memory>

// The order of the names is the order of the pages in the frame. Case is ignored here, while
// MakePage compares page names exactly, so the spellings below must match those in MakePage.
std::vector<QString> QVXGXPropertyPageList::PageNamesOf(const QString& controlClass)
{
    if (controlClass.compare(QLatin1String("QVXGXCtrl"), Qt::CaseInsensitive) == 0)
        return {"QVXGXPpgGeneral", "QVXGXPpgXAxis",     "QVXGXPpgY1Axis",  "QVXGXPpgY2Axis", "QVXGXPpgY3Axis",
                "QVXGXPpgY4Axis",  "QVXGXPpgEsoterica", "QVXPpgAveraging", "QVXPpgAbout"};
    if (controlClass.compare(QLatin1String("QVXO2KineticsCtrl"), Qt::CaseInsensitive) == 0)
        return {"QVXO2KineticsPpgGeneral", "QVXPpgAveraging", "QVXPpgAbout"};
    if (controlClass.compare(QLatin1String("QVXExerScriptCtrl"), Qt::CaseInsensitive) == 0)
        return {"QVXExerScriptPpgColors", "QVXPpgAbout"};
    return {};
}

// The page is made without a parent, so it belongs to the caller until something else takes it
// over.
QVXPropertyPage* QVXGXPropertyPageList::MakePage(const QString& pageClass)
{
    if (pageClass == QLatin1String("QVXGXPpgGeneral"))
        return new QVXGXPpgGeneral;
    if (pageClass == QLatin1String("QVXGXPpgXAxis"))
        return new QVXGXPpgXAxis;
    // Turns "QVXGXPpgY2Axis" into a page with the caption "Y2 Axis", from which the page works out
    // that it edits axis 2.
    for (int axis = 1; axis <= QVXGXPpgYAxis::AxisCount; ++axis)
    {
        if (pageClass == QString("QVXGXPpgY%1Axis").arg(axis))
            return new QVXGXPpgYAxis(QString("Y%1 Axis").arg(axis));
    }
    if (pageClass == QLatin1String("QVXO2KineticsPpgGeneral"))
        return new QVXO2KineticsPpgGeneral;
    if (pageClass == QLatin1String("QVXExerScriptPpgColors"))
        return new QVXExerScriptPpgColors;
    if (pageClass == QLatin1String("QVXGXPpgEsoterica"))
        return new QVXGXPpgEsoterica;
    if (pageClass == QLatin1String("QVXPpgAveraging"))
    {
        // The averaging page gets its caption, help context and help folder from here, whereas the
        // general and esoterica pages set theirs in their own constructors.
        auto* page = new QVXPpgAveraging("Averaging", AveragingHelpContext);
        page->SetHelpFolder(QString::fromLatin1(HelpFolder));
        return page;
    }
    if (pageClass == QLatin1String("QVXPpgAbout"))
        return new QVXPpgAbout;
    return nullptr;
}

// A name that MakePage does not know would add a null page, so a name added to PageNamesOf needs a
// branch there as well. An unknown control class gives a frame without pages.
QVXPropertyFrame* QVXGXPropertyPageList::MakeFrame(const QString& controlClass,
                                                   std::vector<IQVXPropertyAccess*> controls, QWidget* parent)
{
    std::vector<QVXPropertyPage*> pages;
    for (const QString& name : PageNamesOf(controlClass))
        pages.push_back(MakePage(name));
    return new QVXPropertyFrame("Lumaplot GX Properties", std::move(pages), std::move(controls), parent);
}

QVXPropertyFrame* QVXGXPropertyPageList::MakeFrameFor(QVXGraphControl& control, QWidget* parent)
{
    // The meta object reports the control's actual class, even through the base reference. Unknown
    // classes are turned away here, before a frame without pages can be made.
    const QString controlClass = QString::fromLatin1(control.metaObject()->className());
    if (PageNamesOf(controlClass).empty())
        return nullptr;
    auto access = std::make_shared<QVXGraphControlPropertyAccess>(&control);
    QVXPropertyFrame* frame = MakeFrame(controlClass, {access.get()}, parent);
    // The frame was given just a raw pointer to the access. Sharing ownership with the frame keeps
    // the access alive after this function returns.
    frame->Keep(access);
    return frame;
}

void QVXGXPropertyPageList::Install()
{
    QVXGraphControl::SetPropertyFrame(
        [](QVXGraphControl& control)
        {
            // The control is the parent, yet the frame is owned here, so it is destroyed as soon
            // as the dialog closes and does not pile up under the control.
            std::unique_ptr<QVXPropertyFrame> frame(MakeFrameFor(control, &control));
            // The handler is set for graph controls in general, so a class that this module does
            // not know is passed on to the other page list.
            if (frame == nullptr)
                frame.reset(QVXPropertyPageList::MakeFrameFor(control, &control));
            frame->exec();
        });
    QVXGXZoomDlg::Install();
    QVXGXCtrl::SetCurveFitsDialog(
        [](QVXGXCtrl& control)
        {
            QVXCurveFitsDlg dialog(&control);
            dialog.exec();
        });
}

namespace
{
// Every program that links the module gets its pages and its zoom. The
// pulmonary-function library is loaded, and has installed its frames, first.
const bool pagesInstalled = (QVXGXPropertyPageList::Install(), true);
} // namespace
