#pragma once

#include <QApplication>

#include <clocale>

// The control tests need one application object for widgets, fonts and the
// clipboard; it is made on first use and lives until the run ends.
inline QApplication& LumaplotTestApp()
{
    if (auto* existing = qobject_cast<QApplication*>(QApplication::instance()))
        return *existing;
    static int argc = 1;
    static char name[] = "LumaplotTests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return *application;
}
