#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationDisplayName(QStringLiteral("Dravik Ortelan  1.0.2"));
    QLabel window(QStringLiteral("Dravik Ortelan"));
    window.show();
    return app.exec();
}
