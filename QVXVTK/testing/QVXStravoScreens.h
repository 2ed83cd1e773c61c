#pragma once

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <clocale>
#include <cstdlib>
#include <string>

// The widget tests' application object, made once on the test thread.
inline void QVXEnsureApplication()
{
    if (QApplication::instance() != nullptr)
        return;
    static int argc = 1;
    static char name[] = "StravoTests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own globals may already be gone, and
    // the input devices that shown windows create die with the application.
    new QApplication(argc, argv);
    // Qt has set the process locale from the environment; numbers stay in "C".
    std::setlocale(LC_NUMERIC, "C");
}

// Saves a picture of the widget as <name>.png in the screens folder, when
// the test run names one.
inline void QVXSaveScreen(QWidget& widget, const std::string& name)
{
    const char* folder = std::getenv("QVX_SCREENS_DIR");
    if (folder == nullptr || *folder == '\0')
        return;
    QDir().mkpath(folder);
    widget.grab().save(QString::fromUtf8(folder) + "/" + QString::fromStdString(name) + ".png");
}

// Saves a picture of a whole screen of the given size with the page where
// it is placed on it, when the test run names a screens folder.
inline void QVXSaveScreenAt(QWidget& page, const QSize& screen, const std::string& name)
{
    const char* folder = std::getenv("QVX_SCREENS_DIR");
    if (folder == nullptr || *folder == '\0')
        return;
    QDir().mkpath(folder);
    QImage picture(screen, QImage::Format_RGB32);
    picture.fill(QColor(40, 40, 40));
    QPainter painter(&picture);
    painter.drawPixmap(page.geometry().topLeft(), page.grab());
    painter.end();
    picture.save(QString::fromUtf8(folder) + "/" + QString::fromStdString(name) + ".png");
}
