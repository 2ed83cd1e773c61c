/*
 * Supplies the gas-exchange module's single application object and the three fixed colour grids
 * for its property pages. Each is a function-local static, built on the first call and then handed
 * out by reference, so no start-up order has to be kept.
 */
#include "QVXLumaplotGXApp.h"

QVXLumaplotGXApp& QVXLumaplotGXApp::Instance()
{
    static QVXLumaplotGXApp app;
    return app;
}

const QVXColorWellTable& QVXLumaplotGXApp::AreaColorPopupWell()
{
    // The two leading numbers are columns and rows, and their product has to match the colour
    // count: 4 by 2 for eight.
    static const QVXColorWellTable table{4,
                                         2,
                                         {QVXRGB(255, 128, 128), QVXRGB(255, 128, 0), QVXRGB(255, 255, 0),
                                          QVXRGB(0, 255, 0), QVXRGB(0, 255, 255), QVXRGB(128, 128, 255),
                                          QVXRGB(255, 128, 255), QVXRGB(255, 255, 255)}};
    return table;
}

const QVXColorWellTable& QVXLumaplotGXApp::BackgroundColorPopupWell()
{
    static const QVXColorWellTable table{
        1, 3, {QVXRGB(255, 255, 255), QVXRGB(192, 192, 192), QVXRGB(128, 128, 128)}};
    return table;
}

const QVXColorWellTable& QVXLumaplotGXApp::PlotColorPopupWell()
{
    static const QVXColorWellTable table{
        2,
        7,
        {QVXRGB(0, 0, 0), QVXRGB(128, 0, 0), QVXRGB(255, 0, 0), QVXRGB(255, 0, 128), QVXRGB(128, 0, 255),
         QVXRGB(0, 0, 255), QVXRGB(0, 128, 255), QVXRGB(0, 255, 255), QVXRGB(0, 255, 128), QVXRGB(0, 255, 0),
         QVXRGB(0, 128, 0), QVXRGB(255, 128, 0), QVXRGB(255, 255, 0), QVXRGB(255, 255, 255)}};
    return table;
}
