#include <gtest/gtest.h>

// A program that links the widgets' fixtures gets a QApplication (on the
// offscreen platform, see offscreen_by_default.cpp); one that stands on the
// widget-free fixtures alone gets a QCoreApplication and loads no Qt Widgets.
#ifdef KESTROVA_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
