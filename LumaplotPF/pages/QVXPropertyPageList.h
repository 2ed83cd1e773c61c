#pragma once

#include "QVXPropertyPage.h"

#include <QString>

#include <vector>

class IQVXPlotColorSettings;
class QVXGraphControl;
class QVXPropertyFrame;

// The pages each control shows, in the order of its frame's tabs.
class QVXPropertyPageList
{
public:
    // The pages' class names of a control class ("QVXFVCCtrl" ...); empty for
    // a control whose pages are not known.
    static std::vector<QString> PageNamesOf(const QString& controlClass);
    // Makes one page by its class name; null for an unknown name.
    static QVXPropertyPage* MakePage(const QString& pageClass, IQVXPlotColorSettings& colors);
    // Makes the frame with every page of the control class, editing the
    // given controls. The accesses must outlive the frame.
    static QVXPropertyFrame* MakeFrame(const QString& controlClass, std::vector<IQVXPropertyAccess*> controls,
                                       IQVXPlotColorSettings& colors, QWidget* parent = nullptr);
    // The frame of one control, editing it and the module's colours.
    static QVXPropertyFrame* MakeFrameFor(QVXGraphControl& control, QWidget* parent = nullptr);
    // Makes the controls' Properties command show their frame (done when
    // the library is loaded).
    static void Install();
};
