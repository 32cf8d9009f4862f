#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdlib>

#include "app/app.h"
#include "app/real_services.h"
#include "app/startup.h"
#include "imaging/vips_start.h"
#include "platform/base/temp_file.h"

int main(int argc, char** argv) {
    if (!orvane::start_image_library(argv[0])) return 1;
    QApplication qt(argc, argv);
    // Qt's own dialogs (file and folder pickers, the colour chooser) in Japanese.
    QTranslator qt_ja;
    if (qt_ja.load(QLocale(QLocale::Japanese), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        qt.installTranslator(&qt_ja);
    const orvane::AppServices services = orvane::real_services();
    return orvane::run_or_report(services.prompts, [&] {
        orvane::App app(services);
        const int code = app.run();
        // A job still running is abandoned: the process ends without running
        // the destructors of what its worker thread may still be using, but
        // not before its unfinished files are gone.
        if (app.processing()) {
            orvane::platform::remove_unpublished_temporaries();
            std::_Exit(code);
        }
        return code;
    });
}
