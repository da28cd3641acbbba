// kestrin: the desktop declination and UTM calculator.
#include "calculator/app/mainform.h"

#include <QApplication>

#ifdef KESTRIN_WITH_FRAME
#include "mainformframe.h"
#endif

int main(int argc, char** argv) {
    QApplication app(argc, argv);
#ifdef KESTRIN_WITH_FRAME
    // Menu, saved settings, command line and start position come with the program frame.
    return kestrin::runKestrin(QCoreApplication::arguments());
#else
    kestrin::TMainForm form;
    form.setWindowTitle("Devavudava Zuvozido Dudadivede");
    form.show();
    return app.exec();
#endif
}
