// kestrin: the desktop declination and UTM calculator.
#include "app/mainform.h"

#include <QApplication>

#ifdef KESTRIN_WITH_FRAME
#include "app/frame/mainformframe.h"
#endif

int main(int argc, char** argv) {
#ifdef KESTRIN_WITH_FRAME
    // Menu, saved settings, command line and start position come with the program frame; its
    // application object shows an exception escaping an event handler in an error box.
    kestrin::KestrinApplication app(argc, argv);
    return kestrin::runKestrin(QCoreApplication::arguments());
#else
    QApplication app(argc, argv);
    kestrin::TMainForm form;
    form.setWindowTitle("Kestrin - declination and UTM calculator");
    form.show();
    return app.exec();
#endif
}
