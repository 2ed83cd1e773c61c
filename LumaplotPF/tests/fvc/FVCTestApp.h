#pragma once

#include <QApplication>

#include <clocale>

// One application object for widgets and fonts, made on first use.
inline QApplication& FVCTestApp()
{
    if (auto* existing = qobject_cast<QApplication*>(QApplication::instance()))
        return *existing;
    static int argc = 1;
    static char name[] = "LumaplotPFTests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return *application;
}
