/*
 * Shows a chapter's stored versions in an overlay and lets the user compare, restore or clear
 * them. The chapter id travels as route data into the view-model, whose signals drive the widgets:
 * one refills the list, one shows the selection, one closes the page with a result. User input
 * goes the other way, from list and menu to the view-model. The text area has two writers, plain
 * text and an asynchronous diff, and a shared job number decides which of them may still write.
 */
#include "chapter_history_page.h"

#include "desktop/page/home/write/history/overlay_panel.h"
#include "desktop/page/home/write/history/supplement_upgrade.h"
#include "module/account/master.h"
#include "module/write/session/chapter_session.h"
#include "tool/route/routes.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/button/toggles.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *glyphButton(uint glyph, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    GlyphIcon::onButton(button, glyph, 16, [] { return themes::colorIconActivate(); });
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    button->setFixedSize(24, 24);
    return button;
}

} // namespace

ChapterHistoryPage::ChapterHistoryPage(QWidget *parent)
    : StateOf<ChapterHistoryPageVm>(parent)
{
    markAsPage();
    setObjectName(QStringLiteral("ChapterHistoryPage"));
}

ChapterHistoryPage::~ChapterHistoryPage()
{
    // Called in this destructor because once its body ends the members are destroyed and virtual
    // calls no longer reach this class.
    disposeState();
}

QCoro::Task<QVariant> ChapterHistoryPage::goTo(std::int64_t chapterId)
{
    // The id is wrapped as a qint64 so that createVM can read it back from the page data with
    // toLongLong.
    auto opening = Routes::routeTo(route, QVariant::fromValue(qint64(chapterId)));
    QVariant result = co_await std::move(opening);
    co_return result;
}

QCoro::Task<QVariant> ChapterHistoryPage::goToAfterSave(
    QPointer<ChapterSession> session, std::int64_t chapterId)
{
    // Only the session's own chapter has edits to wait for; another chapter's id skips the save
    // and opens directly. Id 0 means the session's chapter, whatever its id.
    if (session && (chapterId == 0 || session->param().chapterId == chapterId)) {
        auto saving = session->waitingSave();
        co_await std::move(saving);
        // The session may be gone after the await, so it is checked again. Its id is read anew
        // because saving can assign one: asked with 0, a save that creates chapter 57 leads to
        // goTo(57).
        if (session)
            chapterId = session->param().chapterId;
    }
    // Still without a real id, for example 0 with no session, there is nothing to open and the
    // caller gets an empty result, just as after a plain close.
    if (chapterId <= 0)
        co_return QVariant();
    auto opening = goTo(chapterId);
    QVariant result = co_await std::move(opening);
    co_return result;
}

BaseViewModel *ChapterHistoryPage::createVM()
{
    return new ChapterHistoryPageVm(pageData().toLongLong());
}

void ChapterHistoryPage::initState()
{
    ChapterHistoryPageVm *model = vm();
    QPointer<ChapterHistoryPage> self(this);
    // The view-model gets its yes or no through this callback, so it needs no dialog of its own;
    // it stays suspended until the user answers.
    model->setConfirm([](QString title, QString text) -> QCoro::Task<bool> {
        auto *dialog = new ConfirmDialog({title, text});
        auto asking = dialog->showSafe();
        const bool yes = co_await std::move(asking);
        co_return yes;
    });

    // The widgets made here are children of the page, so they outlive this local helper. The close
    // callback holds a QPointer and does nothing once the page is gone.
    OverlayPanel panel(this, panelSize, 216, QStringLiteral("历史版本"), 0.5, [self] {
        if (self)
            self->back(QVariant());
    });
    QWidget *left = panel.left();
    QToolButton *help = glyphButton(Glyphs::help, QStringLiteral("历史版本说明"), left);
    connect(help, &QToolButton::clicked, this, &ChapterHistoryPage::showHelp);
    panel.headingRow()->addWidget(help);
    panel.headingRow()->addStretch();
    _menuBtn = glyphButton(Glyphs::more, QStringLiteral("更多"), left);
    // Hidden until showSelection finds a selected version, since both menu actions need stored
    // versions.
    _menuBtn->setVisible(false);
    connect(_menuBtn, &QToolButton::clicked, this, [this] {
        QMenu *menu = createMenu();
        // Set here and not in createMenu, so that a caller who only asks for the menu decides its
        // lifetime; otherwise it lives as long as the page.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(_menuBtn->mapToGlobal(QPoint(0, _menuBtn->height())));
    });
    panel.headingRow()->addWidget(_menuBtn);
    _list = new QListWidget(left);
    _list->setObjectName(QStringLiteral("HistoryVersions"));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setUniformItemSizes(true);
    connect(_list, &QListWidget::itemClicked, this,
        [this](QListWidgetItem *item) { vm()->select(_list->row(item)); });
    panel.leftColumn()->addWidget(_list, 1);
    _retention = new SupplementUpgrade(left);
    panel.leftColumn()->addWidget(_retention);

    QWidget *right = panel.right();
    _stack = new QStackedWidget(right);
    _placeholder = new QLabel(QStringLiteral("(●´∀｀●)ﾉ"), _stack);
    _placeholder->setAlignment(Qt::AlignCenter);
    // The order of adding fixes the stack's indexes used in showSelection: 0 is the placeholder, 1
    // the version.
    _stack->addWidget(_placeholder);
    auto *version = new QWidget(_stack);
    auto *versionColumn = new QVBoxLayout(version);
    versionColumn->setContentsMargins(0, 0, 12, 0);
    _title = OverlayPanel::title(version);
    versionColumn->addWidget(_title);
    _compare = new TextSwitch(
        QStringLiteral("对比本地版本，绿色为新增内容，红线为删除内容"), false,
        [self](bool on) {
            if (self)
                self->setCompare(on);
        },
        36, std::nullopt, version);
    versionColumn->addWidget(_compare);
    versionColumn->addWidget(OverlayPanel::divider(version));
    _text = OverlayPanel::textView(QStringLiteral("HistoryText"), version);
    versionColumn->addWidget(_text, 1);
    _stack->addWidget(version);
    panel.rightColumn()->addWidget(_stack, 1);

    // Connected last, because the slots use the list, the stack and the text view without checking
    // them for null.
    connect(model, &ChapterHistoryPageVm::versionsChanged, this, &ChapterHistoryPage::showVersions);
    connect(model, &ChapterHistoryPageVm::selectionChanged, this, &ChapterHistoryPage::showSelection);
    // The view-model's result is handed to back, which is how the awaiting goTo receives it.
    connect(model, &ChapterHistoryPageVm::finished, this, [this](const QVariant &result) { back(result); });
}

void ChapterHistoryPage::paintEvent(QPaintEvent *)
{
    OverlayPanel::paintBackdrop(this);
}

QMenu *ChapterHistoryPage::createMenu()
{
    auto *menu = new QMenu(this);
    menu->setFixedWidth(120);
    // The actions run later than this call, so they hold the view-model weakly and do nothing if
    // it has been destroyed by then.
    QPointer<ChapterHistoryPageVm> model(vm());
    menu->addAction(QStringLiteral("覆盖本地版本"), this, [model] {
        if (model)
            detachLogged(model->cover(), QStringLiteral("ChapterHistoryPage.cover"));
    });
    menu->addAction(QStringLiteral("清空历史版本"), this, [model] {
        if (model)
            detachLogged(model->clear(), QStringLiteral("ChapterHistoryPage.clear"));
    });
    return menu;
}

void ChapterHistoryPage::showHelp()
{
    // The number of kept versions is read at each opening, so the text follows the account's
    // present limit.
    auto *prompt = new PromptDialog(
        {QStringLiteral("历史版本说明"),
            QStringLiteral("根据您的会员类型，仅保留最近的") + QString::number(Master::historyCount())
                + QStringLiteral("条历史版本。\n\n历史版本是系统自动生成的章节记录文件，"
                                 "仅编辑操作过的章节会生成记录文件，而导入的章节内容不会生成记录文件。")},
        QStringLiteral("知道了"));
    detachLogged(prompt->show(), QStringLiteral("ChapterHistoryPage.help"));
}

void ChapterHistoryPage::setCompare(bool on)
{
    // Stored before showText, which reads it to choose between diff and plain text. The switch is
    // set too, so that a call from elsewhere than the switch leaves it showing the right state.
    _comparing = on;
    _compare->setValue(on);
    showText();
}

void ChapterHistoryPage::showVersions()
{
    _list->clear();
    const auto &versions = vm()->versions();
    // No value means the versions are not there yet, which differs from an empty list; in both
    // cases the list stays without rows.
    if (!versions)
        return;
    for (const ChapterHistory &version : *versions) {
        // Passing the list as parent appends the item, so row i stands for version i; select and
        // showSelection rely on this order.
        auto *item = new QListWidgetItem(version.getTime(), _list);
        item->setSizeHint(QSize(0, 32));
    }
}

void ChapterHistoryPage::showSelection()
{
    ChapterHistoryPageVm *model = vm();
    for (int i = 0; i < _list->count(); ++i)
        _list->item(i)->setText(model->versions()->at(i).getTime());
    colourRows();
    _menuBtn->setVisible(model->selected() != nullptr);
    // Two cases without a version to show: no list yet gives the neutral face, a list without a
    // selection gives the message that there are no versions.
    if (!model->versions()) {
        _placeholder->setText(QStringLiteral("(●´∀｀●)ﾉ"));
        _stack->setCurrentIndex(0);
        return;
    }
    if (!model->selected()) {
        _placeholder->setText(QStringLiteral("当前还没有历史版本哟~"));
        _stack->setCurrentIndex(0);
        return;
    }
    _title->setText(model->currentTitle());
    _stack->setCurrentIndex(1);
    showText();
    // Done here and not in showText, so this jump to the top belongs to a new selection and not to
    // a switch of the compare mode or theme.
    _text->verticalScrollBar()->setValue(0);
}

void ChapterHistoryPage::colourRows()
{
    const int selected = vm()->selectedIndex();
    for (int i = 0; i < _list->count(); ++i) {
        QListWidgetItem *item = _list->item(i);
        const bool on = i == selected;
        item->setForeground(on ? themes::colorPrimary() : themes::colorText());
        item->setIcon(GlyphIcon::checkMark(on));
    }
}

void ChapterHistoryPage::applyTheme()
{
    // A theme change can come before the list is built or while the page is not mounted;
    // colourRows needs both the rows and the view-model.
    if (!_list || !isMounted())
        return;
    colourRows();
    // The diff's colours are the theme's.
    if (_comparing)
        showText();
}

void ChapterHistoryPage::showText()
{
    // Raised before every exit, so any call makes a pending diff stale, even one that shows plain
    // text or finds no selection. Example: diff 3 is still computing when comparing is switched
    // off; this becomes 4, and diff 3 finds 3 != 4 and leaves the plain text alone.
    const int job = ++_textJob;
    const ChapterHistory *version = vm()->selected();
    if (!version)
        return;
    if (_comparing) {
        detachLogged(showDiff(job), QStringLiteral("ChapterHistoryPage.diff"));
        return;
    }
    _text->setPlainText(version->text());
    // Applied after the text is set, since it formats only the paragraphs already in the document.
    OverlayPanel::setLineHeight(_text->document(), 150);
}

QCoro::Task<> ChapterHistoryPage::showDiff(int job)
{
    // Taken before the await: the page can be destroyed while the diff is computed, and then no
    // member may be touched.
    QPointer<ChapterHistoryPage> self(this);
    auto comparing = vm()->compareSelected();
    const QList<TextDiffPart> parts = co_await std::move(comparing);
    // A newer selection or switch has taken the text area over.
    if (!self || job != self->_textJob)
        co_return;
    QTextDocument *document = self->_text->document();
    document->clear();
    QTextCursor cursor(document);
    QColor added(108, 241, 168);
    added.setAlphaF(0.4);
    for (const TextDiffPart &part : parts) {
        // A fresh format for each part keeps one part's colours out of the next. Parts "ab"
        // unchanged, "c" removed, "d" inserted give plain ab, a struck-through c in the error
        // colour and d on green.
        QTextCharFormat format;
        if (part.kind == TextDiffPart::Kind::insert) {
            format.setBackground(added);
        } else if (part.kind == TextDiffPart::Kind::remove) {
            format.setFontStrikeOut(true);
            format.setForeground(themes::colorError());
        }
        cursor.insertText(part.text, format);
    }
    OverlayPanel::setLineHeight(document, 150);
    // Reached only by a diff that was written out; dropped ones are not counted.
    ++self->_diffsShown;
}
