#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include <vips/vips8>

#include "app/app.h"
#include "app/real_services.h"

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0])) return 1;
    QApplication qt(argc, argv);
    // Qt's own dialogs (file and folder pickers, the colour chooser) in Japanese.
    QTranslator qt_ja;
    if (qt_ja.load(QLocale(QLocale::Japanese), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        qt.installTranslator(&qt_ja);
    try {
        orvane::App app(orvane::real_services());
        return app.run();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, "起動エラー", QString::fromStdString(e.what()));
        return 1;
    }
}
