/*
 * Runs each test object from the shared list in turn and lets a failure change only the exit code,
 * so the remaining tests still run.
 */
#include "QVXQtTestRegistry.h"

#include <QGuiApplication>
#include <QTest>

#include <clocale>

std::vector<QVXQtTestFactory>& QVXQtTestClasses()
{
    // Built on the first call, so code that runs before main can already add to it.
    static std::vector<QVXQtTestFactory> classes;
    return classes;
}

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    int failed = 0;
    for (const QVXQtTestFactory& makeTest : QVXQtTestClasses())
    {
        std::unique_ptr<QObject> test = makeTest();
        if (QTest::qExec(test.get(), argc, argv) != 0)
            ++failed;
    }
    return failed == 0 ? 0 : 1;
}
