#include "desktop/page/home/write/write_quick_input_strip.h"

#include "desktop/page/home/write/quick_input/write_quick_input_manager_dialog.h"
#include "desktop/page/home/write/vm/quick_input_rule.h"
#include "desktop/page/home/write/vm/write_page_vm.h"
#include "module/write/write_setting.h"
#include "tool/tasks/detach_logged.h"
#include "widget/dialog/text_input_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

WriteQuickInputStrip::WriteQuickInputStrip(
    WritePageVm *pageVm, bool hasBackground, std::function<void(const QString &)> insert, QWidget *parent)
    : QWidget(parent)
    , _pageVm(pageVm)
    , _add(new QToolButton(this))
    , _manage(new QToolButton(this))
    , _fontSize(int(WriteSetting::quickInputFontSize()))
{
    setObjectName(QStringLiteral("QuickInputStrip"));
    setFixedHeight(stripHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 1, 0, 0);
    row->setSpacing(0);
    const QStringList phrases = pageVm ? pageVm->quickInputs() : QStringList();
    if (phrases.isEmpty()) {
        auto *hint = new QLabel(QStringLiteral("点击右侧加号添加快捷输入"), this);
        QFont font = hint->font();
        font.setPixelSize(11);
        hint->setFont(font);
        row->addSpacing(16);
        row->addWidget(hint, 1);
        _hint = hint;
    } else {
        auto *scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        auto *content = new QWidget(scroll);
        auto *buttons = new QHBoxLayout(content);
        buttons->setContentsMargins(0, 0, 0, 0);
        QFont font = content->font();
        font.setPixelSize(_fontSize);
        for (const QString &phrase : phrases) {
            auto *button = new QPushButton(phrase, content);
            button->setFlat(true);
            button->setFont(font);
            button->setStyleSheet(QStringLiteral("QPushButton{padding:0 8px;}"));
            connect(button, &QPushButton::clicked, this, [insert, phrase] {
                if (insert)
                    insert(phrase);
            });
            buttons->addWidget(button);
            _phrases.append(button);
        }
        buttons->addStretch();
        scroll->setWidget(content);
        row->addWidget(scroll, 1);
    }
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFixedSize(1, 26);
    line->setVisible(!hasBackground);
    row->addWidget(line);
    row->addSpacing(12);
    _add->setText(QStringLiteral("+"));
    _add->setAutoRaise(true);
    _add->setFixedWidth(30);
    _add->setToolTip(QStringLiteral("新建快捷输入"));
    _add->setAccessibleName(QStringLiteral("新建快捷输入"));
    connect(_add, &QToolButton::clicked, this, &WriteQuickInputStrip::openAddDialog);
    row->addWidget(_add);
    _manage->setText(QStringLiteral("≡"));
    _manage->setAutoRaise(true);
    _manage->setFixedWidth(32);
    _manage->setToolTip(QStringLiteral("快捷输入管理"));
    _manage->setAccessibleName(QStringLiteral("快捷输入管理"));
    connect(_manage, &QToolButton::clicked, this, [this] { openManager(); });
    row->addWidget(_manage);
}

QString WriteQuickInputStrip::hintText() const
{
    auto *hint = qobject_cast<QLabel *>(_hint);
    return hint ? hint->text() : QString();
}

void WriteQuickInputStrip::openAddDialog()
{
    QPointer<WritePageVm> page(_pageVm);
    auto *dialog = new TextInputDialog(
        {QStringLiteral("新建快捷输入"), QString(), QStringLiteral("点此输入快捷输入内容"),
            QuickInputRule::maxLength, [page](QString text) -> QCoro::Task<bool> {
                if (!page)
                    co_return false;
                auto adding = page->createQuickInput(std::move(text));
                const bool added = co_await std::move(adding);
                co_return added;
            }});
    detachLogged(dialog->show(), QStringLiteral("WriteQuickInputStrip.add"));
}

WriteQuickInputManagerDialog *WriteQuickInputStrip::openManager()
{
    if (!_pageVm)
        return nullptr;
    auto *dialog = new WriteQuickInputManagerDialog(_pageVm->param().bookId);
    auto showing = [](WriteQuickInputManagerDialog *manager, QPointer<WritePageVm> page) -> QCoro::Task<> {
        auto shown = manager->show();
        co_await std::move(shown);
        // The writer model follows the stored phrases itself; the strip is built again with them.
        if (page)
            page->updatePanel();
    };
    detachLogged(showing(dialog, _pageVm), QStringLiteral("WriteQuickInputStrip.manage"));
    return dialog;
}
