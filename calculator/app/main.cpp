// kestrin: the desktop declination and UTM calculator.
#include "calculator/app/mainform.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kestrin::TMainForm form;
    form.setWindowTitle("Devavudava Zuvozido Dudadivede");
    form.show();
    return app.exec();
}
