// The least Qt Widgets program that shows a window: the floor that the
// panel's start-up is measured against. The window gets the panel's size
// (--size WxH), so that both pay for the same pixels. With --text it also
// shows one line of text, so that it pays for the font system's start-up as
// every program with text does.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("minimal"));
    QSize size(640, 480);
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--size") == 0) {
            const QList<QByteArray> wh = QByteArray(argv[i + 1]).split('x');
            if (wh.size() == 2)
                size = QSize(wh[0].toInt(), wh[1].toInt());
        }
    }
    window.resize(size);
    QLabel *label = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--text") == 0) {
            label = new QLabel(QString::fromUtf8(argv[i + 1]), &window);
            label->move(10, 10);
        }
    }
    window.show();
    return app.exec();
}
