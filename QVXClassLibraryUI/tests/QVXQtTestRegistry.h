#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

// The test classes of this executable; the main runs each with QTest::qExec.
using QVXQtTestFactory = std::function<std::unique_ptr<QObject>()>;
std::vector<QVXQtTestFactory>& QVXQtTestClasses();

// Registers a test class from its own source file:
//   QVX_REGISTER_QTEST(QVXResComboBoxTest)
#define QVX_REGISTER_QTEST(TestClass)                                                                        \
    static const bool registered##TestClass =                                                                \
        (QVXQtTestClasses().push_back([] { return std::unique_ptr<QObject>(new TestClass); }), true)
