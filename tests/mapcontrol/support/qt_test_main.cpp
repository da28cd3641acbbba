// The one main of fenmap's test programs: GoogleTest inside an offscreen Qt application of
// the kind the program needs (FENMAP_TEST_APP: 0 QCoreApplication, 1 QGuiApplication,
// 2 QApplication), so that widgets, painters and the event loop work as in the product.
#include <gtest/gtest.h>

#if FENMAP_TEST_APP == 2
#include <QApplication>
using TestApplication = QApplication;
#elif FENMAP_TEST_APP == 1
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
