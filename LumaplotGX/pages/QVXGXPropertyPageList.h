#pragma once

#include "QVXPropertyPage.h"

#include <QString>

#include <vector>

class QVXGraphControl;
class QVXPropertyFrame;

// The property pages of the gas-exchange graph control, in the order of its
// frame's tabs, made by their class names.
class QVXGXPropertyPageList
{
public:
    // The module's help, one page per context, beside the program.
    static constexpr const char* HelpFolder = "help/lumaplot gx/";
    static constexpr int AveragingHelpContext = 4;

    // The pages' class names of a control class of the module ("QVXGXCtrl");
    // empty for a control whose pages are not known.
    static std::vector<QString> PageNamesOf(const QString& controlClass);
    // One page by its class name; null for an unknown name.
    static QVXPropertyPage* MakePage(const QString& pageClass);
    // The frame with every page of the control class, editing the given
    // controls. The accesses must outlive the frame.
    static QVXPropertyFrame* MakeFrame(const QString& controlClass, std::vector<IQVXPropertyAccess*> controls,
                                       QWidget* parent = nullptr);
    // The frame of one control of the module, editing it; null for a
    // control of another module.
    static QVXPropertyFrame* MakeFrameFor(QVXGraphControl& control, QWidget* parent = nullptr);
    // Makes the module's controls' Properties command show their frame and
    // their double click the zoom (done when the library is loaded); the
    // other modules' controls keep their own frames.
    static void Install();
};
