// A minimal Qt program for the start-up benchmark: a QTreeView of a book's contents beside a
// QPlainTextEdit, in a window of the program's default size. With CORVANE_FIRST_FRAME set it reports
// its first painted frame on stderr the way the program does.
#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <ctime>

namespace {

long long nanos(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

class FirstPaint : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !_seen) {
            _seen = true;
            // After this paint the frame is flushed; the report follows on the next turn.
            QTimer::singleShot(0, this, [] {
                std::fprintf(stderr, "corvane-first-frame monotonic_ns=%lld cpu_ns=%lld\n",
                    nanos(CLOCK_MONOTONIC), nanos(CLOCK_PROCESS_CPUTIME_ID));
                std::fflush(stderr);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool _seen = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *tree = new QTreeView;
    auto *model = new QStandardItemModel(tree);
    for (int volume = 1; volume <= 3; ++volume) {
        auto *item = new QStandardItem(QStringLiteral("第%1卷").arg(volume));
        for (int chapter = 1; chapter <= 20; ++chapter)
            item->appendRow(new QStandardItem(QStringLiteral("第%1章").arg(chapter)));
        model->appendRow(item);
    }
    model->setHorizontalHeaderLabels({QStringLiteral("目录")});
    tree->setModel(model);
    tree->expandAll();
    auto *editor = new QPlainTextEdit;
    editor->setPlainText(QStringLiteral("　　夜色如墨，长街尽头的灯火一盏接一盏熄灭。\n").repeated(40));
    row->addWidget(tree, 1);
    row->addWidget(editor, 3);
    if (qEnvironmentVariableIsSet("CORVANE_FIRST_FRAME"))
        editor->viewport()->installEventFilter(new FirstPaint(&app));
    window.resize(1036, 729);
    window.show();
    return QApplication::exec();
}
