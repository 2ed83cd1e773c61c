#include <QGuiApplication>

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    // Qt has set the process locale from the environment; numbers stay in "C".
    std::setlocale(LC_NUMERIC, "C");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
