// The start-up floor: a Qt Widgets program of nothing but a window of the
// same size with one label, linked with Qt Widgets alone. It ends from the
// event loop right after the window's first paint, as tessary-setup does when
// the start-up benchmark asks it to.

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace {

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent *event) override
    {
        QWidget::paintEvent(event);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Window window;
    window.resize(780, 680);
    (new QLabel(QStringLiteral("Tessary Setup"), &window))->move(20, 20);
    window.show();
    return app.exec();
}
