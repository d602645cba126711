#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef KESTROVA_SOURCE_DIR
    if (qEnvironmentVariableIsEmpty("KESTROVA_SOURCE_DIR"))
        qputenv("KESTROVA_SOURCE_DIR", KESTROVA_SOURCE_DIR);
#endif
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
