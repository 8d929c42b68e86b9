#include <QApplication>
#include <QLabel>

// Program entry. Until the window shell lands this shows a plain window in stand-alone mode.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvane"));
    QLabel window(QStringLiteral("墨岚创作 — 单机模式"));
    window.setAlignment(Qt::AlignCenter);
    window.resize(1036, 729);
    window.show();
    return QApplication::exec();
}
