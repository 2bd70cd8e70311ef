// One main for every test binary: a QGuiApplication exists for the tests that
// need fonts and pictures, always on the offscreen platform unless the test
// run chose another (CTest may list the tests with no environment at all).
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
