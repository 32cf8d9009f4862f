#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Orvane v2.6.1");
    window.resize(480, 320);
    window.show();
    return app.exec();
}
