/*
 * Builds the help centre as a dialog of fixed size around its own small navigator, which holds an
 * overview page and a detail page. Tapping a category card sends the card's index to the detail
 * page, which looks it up in the same static list, so both pages depend on the order of that list.
 * Each page has its own view model, starts loading its questions in a detached task and redraws
 * its question list on the changed signal. The pages close the dialog through a callback handed to
 * them and hold no pointer to it.
 */
#include "help_center_dialog.h"

#include "desktop/page/home/login/login_link.h"
#include "tool/route/routes.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "user_page_parts.h"
#include "widget/button/stable_btn.h"
#include "widget/display/themed_text.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"
#include "widget/route/local_route.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The category's picture from the program's own icon set.
IconNames iconOf(HelpIssue issue)
{
    // There is no default branch: common and basic leave the switch and share the general picture
    // at the end. A new category gets that picture too until it has a case of its own.
    switch (issue) {
    case HelpIssue::write:
        return IconNames::ic_pc_helpcenter_wrtite_function;
    case HelpIssue::member:
        return IconNames::ic_pc_helpcenter_vip;
    case HelpIssue::task:
        return IconNames::ic_pc_helpcenter_task;
    case HelpIssue::spelling:
        return IconNames::ic_pc_helpcenter_writingrace;
    case HelpIssue::common:
    case HelpIssue::basic:
        break;
    }
    return IconNames::ic_pc_helpcenter_info;
}

// A category card: title and desc at the left, the category picture at the right.
class CategoryCard : public QWidget
{
public:
    CategoryCard(const HelpType &type, std::function<void()> onTap, QWidget *parent = nullptr)
        : QWidget(parent)
        , _onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(162, 76);
        setObjectName(QStringLiteral("helpCard"));
        // A QWidget subclass does not paint a style sheet background by itself; this attribute
        // makes it do so. The object name in the selector keeps the rule to the card and off the
        // labels inside it.
        setAttribute(Qt::WA_StyledBackground);
        ThemedText::followSheet(this, [] {
            return QStringLiteral("#helpCard { background: %1; border-radius: 8px; }")
                .arg(themes::colorBackground2().name());
        });
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 8, 8);
        auto *texts = new QVBoxLayout;
        texts->addWidget(ThemedText::text(type.title, 13));
        texts->addWidget(ThemedText::text(type.desc, 11, themes::colorTextDisable));
        row->addLayout(texts, 1);
        row->addWidget(new IconFont(iconOf(type.issue), 36));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The tap counts on release, and only if the pointer is still over the card, so dragging
        // off cancels it. With a size of 162 x 76 the point (161, 75) is inside and (162, 75) is
        // not.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

// The widgets have no parent yet. They get one when the caller adds the row to a layout that
// belongs to a widget, so the returned row must be added to such a layout.
QHBoxLayout *heading(const QString &title)
{
    auto *row = new QHBoxLayout;
    auto *bar = new QWidget;
    bar->setFixedSize(3, 14);
    ThemedText::followSheet(bar, [] {
        return QStringLiteral("background: %1; border-radius: 1px;").arg(themes::colorPrimary().name());
    });
    row->addWidget(bar);
    row->addWidget(ThemedText::text(title, 14, std::nullopt, true));
    row->addStretch();
    return row;
}

} // namespace

HelpQuestionList::HelpQuestionList(QWidget *parent)
    : QWidget(parent)
    , _column(new QVBoxLayout(this))
{
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(12);
}

// Replaces the whole content on each call; an empty vector leaves an empty list. The name hides
// QWidget::show(), so a call without arguments does not compile on this type.
void HelpQuestionList::show(const std::vector<AnswerQuestion> &questions)
{
    for (QWidget *card : std::as_const(_cards)) {
        _column->removeWidget(card);
        // The card leaves the layout now but is destroyed later, from the event loop. The list is
        // cleared afterwards so that count() and the next call do not see the dying cards.
        card->deleteLater();
    }
    _cards.clear();
    for (const AnswerQuestion &entry : questions) {
        auto *card = new QWidget;
        card->setObjectName(QStringLiteral("questionCard"));
        card->setAttribute(Qt::WA_StyledBackground);
        ThemedText::followSheet(card, [] {
            return QStringLiteral("#questionCard { background: %1; border-radius: 8px; }")
                .arg(themes::colorBackground2().name());
        });
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(12, 12, 12, 12);
        QLabel *question = ThemedText::text(entry.question, 13, std::nullopt, true);
        // Wrapping lets a long question grow in height; otherwise its full line would set the
        // minimum width and push the page wider than the scroll area.
        question->setWordWrap(true);
        column->addWidget(question);
        column->addSpacing(12);
        column->addWidget(ThemedText::divider());
        column->addSpacing(11);
        QLabel *answer = ThemedText::text(entry.answer, 13);
        answer->setWordWrap(true);
        column->addWidget(answer);
        _cards << card;
        _column->addWidget(card);
    }
}

HelpDescPage::HelpDescPage(std::function<void()> closeDialog, QWidget *parent)
    : StateOf<HelpDescPageVm>(parent)
    , _closeDialog(std::move(closeDialog))
{
    markAsPage();
}

HelpDescPage::~HelpDescPage()
{
    disposeState();
}

void HelpDescPage::openCategory(int index)
{
    // The index travels as page data, and the route id picks the dialog's own navigator as the one
    // to change.
    detachLogged(Routes::routeTo(HelpCenterDialog::detailRoute, index, true, HelpCenterDialog::routeId),
        QStringLiteral("HelpDetailPage.goto"));
}

void HelpDescPage::initState()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 8, 0);
    auto *top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(new CloseBtn([this] {
        if (_closeDialog)
            _closeDialog();
    }));
    outer->addLayout(top);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 0, 12, 16);
    column->setSpacing(12);
    auto *grid = new QGridLayout;
    // Two cards of 162 and the gap of 11 need 335 pixels. The dialog's 384 less the margins of 8,
    // 20 and 12 leaves 344, so wider cards or gaps would soon no longer fit.
    grid->setHorizontalSpacing(11);
    grid->setVerticalSpacing(12);
    const QList<HelpType> &types = HelpDescPageVm::helpTypes();
    for (int i = 0; i < types.size(); ++i) {
        auto *card = new CategoryCard(types[i], [this, i] { openCategory(i); });
        _categories << card;
        // Fills the grid row by row in two columns: index 3 lands in row 1, column 1, and index 4
        // in row 2, column 0.
        grid->addWidget(card, i / 2, i % 2);
    }
    column->addLayout(grid);
    column->addLayout(heading(QStringLiteral("常见问题")));
    _questions = new HelpQuestionList;
    column->addWidget(_questions);
    column->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    // Connected before the load starts, because the task may run some way, or even to its end,
    // before the call returns; a changed signal sent then would otherwise be missed.
    connect(vm(), &HelpDescPageVm::changed, this, [this] { _questions->show(vm()->questions()); });
    detachLogged(vm()->issues(HelpIssue::common), QStringLiteral("HelpDescPageVm.issues"));
}

HelpDetailPage::HelpDetailPage(std::function<void()> closeDialog, QWidget *parent)
    : StateOf<HelpDescPageVm>(parent)
    , _closeDialog(std::move(closeDialog))
{
    markAsPage();
}

HelpDetailPage::~HelpDetailPage()
{
    disposeState();
}

void HelpDetailPage::initState()
{
    const QList<HelpType> &types = HelpDescPageVm::helpTypes();
    // Page data that is no number becomes 0, the first category, and an index out of range is
    // pulled to the nearest end: with five categories, 9 becomes 4 and -1 becomes 0. The list must
    // have at least one entry.
    const int index = qBound(0, pageData().toInt(), int(types.size()) - 1);
    const HelpType type = types[index];
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 0);
    auto *top = new QHBoxLayout;
    auto *backArrow = new LoginLink(QStringLiteral("返回"), [this] { goBack(); });
    backArrow->setGlyph(Glyphs::chevronLeft);
    backArrow->setColor(themes::colorText);
    backArrow->setFontSize(18);
    top->addWidget(backArrow);
    top->addStretch();
    // Unlike the back link, which returns to the page before, this ends the whole dialog.
    top->addWidget(new CloseBtn([this] {
        if (_closeDialog)
            _closeDialog();
    }));
    outer->addLayout(top);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 0, 12, 16);
    column->setSpacing(12);
    column->addLayout(heading(type.title));
    _questions = new HelpQuestionList;
    column->addWidget(_questions);
    column->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    connect(vm(), &HelpDescPageVm::changed, this, [this] { _questions->show(vm()->questions()); });
    detachLogged(vm()->issues(type.issue), QStringLiteral("HelpDescPageVm.issues"));
}

HelpCenterDialog::HelpCenterDialog(QWidget *parent)
    : BaseDialog({}, parent)
{ }

HelpCenterDialog::~HelpCenterDialog()
{
    // The navigator is deleted ahead of disposeState() instead of later with the content widget.
    // Deleting a child takes it out of its parent, so it is not deleted twice, and if createChild
    // never ran the pointer is null and nothing happens.
    delete _route;
    _route = nullptr;
    disposeState();
}

QCoro::Task<> HelpCenterDialog::showHelp()
{
    auto *dialog = new HelpCenterDialog;
    auto showing = dialog->show();
    // The caller's await lasts as long as the task returned by show().
    co_await std::move(showing);
}

QWidget *HelpCenterDialog::createChild()
{
    auto *child = new QWidget;
    child->setFixedSize(384, 640);
    // The close callback is copied into both page factories and from there into the pages. The
    // guarded pointer makes a late call do nothing once the dialog is gone.
    QPointer<HelpCenterDialog> self(this);
    auto close = [self] {
        if (self)
            self->dismiss();
    };
    // The factories run when a page is needed, so a detail page is built with the index that was
    // routed to it. The navigator starts on "/".
    _route = new LocalRoute(routeId,
        PageTable({
            {QStringLiteral("/"), [close] { return new HelpDescPage(close); }, PageTransition::None, 0, true},
            {detailRoute, [close] { return new HelpDetailPage(close); }, PageTransition::None, 0, true},
        }),
        QStringLiteral("/"), {}, child);
    auto *layout = new QVBoxLayout(child);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_route);
    return child;
}
