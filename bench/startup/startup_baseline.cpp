// A minimal Qt program for the start-up benchmark: a QTreeView of a book's contents beside a
// QPlainTextEdit, in a window of the program's default size. With CORVANE_FIRST_FRAME set it reports
// its first painted frame on stderr with the program's own report.
#include "desktop/launcher/first_frame/first_frame_report.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTreeView>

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
    FirstFrameReport::watch(editor->viewport());
    window.resize(1036, 729);
    window.show();
    return QApplication::exec();
}
