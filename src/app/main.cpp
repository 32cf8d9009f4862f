#include <QApplication>
#include <QMessageBox>

#include <vips/vips8>

#include "app/app.h"
#include "app/real_services.h"

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0])) return 1;
    QApplication qt(argc, argv);
    try {
        orvane::App app(orvane::real_services());
        return app.run();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, "起動エラー", QString::fromStdString(e.what()));
        return 1;
    }
}
