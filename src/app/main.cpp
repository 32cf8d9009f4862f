#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <vips/vips8>

#include "app/app.h"
#include "app/real_services.h"
#include "app/startup.h"

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0])) return 1;
    QApplication qt(argc, argv);
    // Qt's own dialogs (file and folder pickers, the colour chooser) in Japanese.
    QTranslator qt_ja;
    if (qt_ja.load(QLocale(QLocale::Japanese), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        qt.installTranslator(&qt_ja);
    const orvane::AppServices services = orvane::real_services();
    return orvane::run_or_report(services.prompts, [&] {
        orvane::App app(services);
        return app.run();
    });
}
