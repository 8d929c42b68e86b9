/*
 * Shows one outline for editing: a header with the back button, the type menu and a menu for
 * deleting, above a title line and a content field that scroll together. Edits go from the fields
 * to the view model, whose loaded, typeChanged and saveFailed signals come back to showFields(),
 * showType() and showSaveFailure(). Content edits are also recorded in _contentHistory, from which
 * historyStep() takes undo and redo. initState() makes the widgets and the connections and needs
 * the view model to exist by then.
 */
#include "desktop/page/home/write/outline/edit_outline_page.h"

#include "desktop/page/home/write/outline/outline_home_route.h"
#include "desktop/page/home/write/outline/outline_page_header.h"
#include "module/book/outline_manager.h"
#include "tool/route/routes.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/editor/simple_editor.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The type menu's entries; "其它大纲" is type 0, the others their position + 1.
const QStringList &typeNames()
{
    // The order carries meaning: initState() and showType() work out the type from the position,
    // and showType() has the range 1 to 3 written out. A new entry means changing both.
    static const QStringList names {QStringLiteral("书籍概要"), QStringLiteral("情节大纲"),
        QStringLiteral("人物大纲"), QStringLiteral("其它大纲")};
    return names;
}

// Whether a dialog already asks the author something in this window.
bool dialogOpen(QWidget *page)
{
    // The search covers the whole window, not only this page, and asks isOpen() because a closed
    // dialog can still be among the children.
    const QList<BaseDialog *> dialogs = page->window()->findChildren<BaseDialog *>();
    return std::any_of(
        dialogs.begin(), dialogs.end(), [](const BaseDialog *dialog) { return dialog->isOpen(); });
}

} // namespace

EditOutlinePage::EditOutlinePage(QWidget *parent)
    : StateOf<EditOutlinePageVm>(parent)
    , _contentHistory([this](bool canUndo, bool canRedo) {
        _canUndo = canUndo;
        _canRedo = canRedo;
    })
{
    markAsPage();
}

EditOutlinePage::~EditOutlinePage()
{
    // The state is ended while this class's overrides can still be reached, which is no longer so
    // in the base destructor.
    disposeState();
}

QCoro::Task<> EditOutlinePage::goTo(EditOutlinePageData data)
{
    // The data travels inside a QVariant and createVM() takes it out as EditOutlinePageData. The
    // types on both sides must match, or value() yields a default-made one.
    auto routing = Routes::routeTo(route, QVariant::fromValue(data), true, OutlineHomeRoute::navigatorId);
    co_await std::move(routing);
}

BaseViewModel *EditOutlinePage::createVM()
{
    return new EditOutlinePageVm(pageData().value<EditOutlinePageData>(), outlineManager());
}

void EditOutlinePage::initState()
{
    QVBoxLayout *column = nullptr;
    QHBoxLayout *headerRow = addOutlinePageHeader(this, 4, &column);
    QWidget *header = headerRow->parentWidget();
    _back = new QToolButton(header);
    _back->setObjectName(QStringLiteral("OutlineBack"));
    _back->setText(QStringLiteral("大纲列表"));
    _back->setIcon(GlyphIcon::icon(Glyphs::chevronLeft, [] { return themes::colorIconActivate(); }));
    _back->setIconSize(QSize(14, 14));
    _back->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _back->setAutoRaise(true);
    connect(_back, &QToolButton::clicked, this, [this] { back(QVariant()); });
    headerRow->addWidget(_back);
    headerRow->addStretch();

    _typeButton = new QToolButton(header);
    _typeButton->setObjectName(QStringLiteral("OutlineType"));
    _typeButton->setPopupMode(QToolButton::InstantPopup);
    _typeMenu = new QMenu(_typeButton);
    // An action group is exclusive by default, so ticking one entry clears the others.
    auto *types = new QActionGroup(_typeMenu);
    for (int i = 0; i < typeNames().size(); ++i) {
        QAction *action = _typeMenu->addAction(typeNames().at(i));
        action->setCheckable(true);
        types->addAction(action);
        // With four entries, places 0, 1 and 2 give types 1, 2 and 3, and the last, place 3, gives
        // 0.
        const std::int64_t type = i == typeNames().size() - 1 ? 0 : i + 1;
        // triggered is not emitted by setChecked(), so showType() can move the tick without
        // reporting a new type to the view model.
        connect(action, &QAction::triggered, this, [this, type] { vm()->onTypeChange(type); });
    }
    _typeButton->setMenu(_typeMenu);
    headerRow->addWidget(_typeButton);

    _more = new QToolButton(header);
    _more->setObjectName(QStringLiteral("OutlineMore"));
    GlyphIcon::onButton(_more, Glyphs::more, 16, [] { return themes::colorIconActivate(); });
    _more->setToolTip(QStringLiteral("更多"));
    _more->setAccessibleName(QStringLiteral("更多"));
    _more->setAutoRaise(true);
    _more->setPopupMode(QToolButton::InstantPopup);
    // The icon says it opens a menu; no arrow beside it.
    _more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    _moreMenu = new QMenu(_more);
    connect(_moreMenu->addAction(QStringLiteral("删除")), &QAction::triggered, this,
        [this] { detachLogged(vm()->deleteOutline(), QStringLiteral("EditOutlinePage.delete")); });
    _more->setMenu(_moreMenu);
    headerRow->addWidget(_more);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    _title = new QLineEdit(body);
    _title->setObjectName(QStringLiteral("OutlineTitle"));
    _title->setPlaceholderText(QStringLiteral("点击输入标题"));
    _title->setMaxLength(titleLimit);
    _title->setFrame(false);
    _title->setTextMargins(12, 8, 12, 8);
    QFont font = _title->font();
    font.setPixelSize(18);
    font.setBold(true);
    _title->setFont(font);
    // textEdited, unlike textChanged, stays silent on setText(), so filling the title in
    // showFields() does not count as an edit by the author.
    connect(_title, &QLineEdit::textEdited, this, [this](const QString &text) { vm()->onTitleChange(text); });
    bodyColumn->addWidget(_title);
    _contentState = new EditorEditableTextState(this);
    _content = new SimpleEditor(
        _contentState,
        [this](const TextEditingValue &oldValue, const TextEditingValue &newValue) {
            onContentChanged(oldValue, newValue);
        },
        body);
    _content->setObjectName(QStringLiteral("OutlineContent"));
    bodyColumn->addWidget(_content, 1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    // The field only asks for undo and redo; the steps themselves come from _contentHistory.
    connect(_content->field(), &EditorEditableText::undoRequested, this, [this] { historyStep(true); });
    connect(_content->field(), &EditorEditableText::redoRequested, this, [this] { historyStep(false); });
    connect(vm(), &EditOutlinePageVm::loaded, this, &EditOutlinePage::showFields);
    connect(vm(), &EditOutlinePageVm::typeChanged, this, &EditOutlinePage::showType);
    connect(vm(), &EditOutlinePageVm::saveFailed, this, &EditOutlinePage::showSaveFailure);
    // Shown once directly, so that the button and the ticks match the view model's type before
    // typeChanged first arrives.
    showType();
}

void EditOutlinePage::showFields()
{
    // setText() moves the cursor to the end and drops the line's own undo steps, so a title that
    // already matches is left alone.
    if (_title->text() != vm()->title())
        _title->setText(vm()->title());
    // Equal content keeps its cursor and history too. When the text differs, the history is
    // cleared before the new text goes in, because its steps belong to the text being replaced.
    if (_contentState->value().text != vm()->content()) {
        _contentHistory.clear();
        _contentState->setValueDirect(TextEditingValue(vm()->content()));
    }
}

void EditOutlinePage::showType()
{
    const std::int64_t type = vm()->type();
    // A negative type hides the button altogether; 0 and above show it.
    _typeButton->setVisible(type >= 0);
    _typeButton->setText(EditOutlinePageVm::typeLabel(type));
    const QList<QAction *> actions = _typeMenu->actions();
    // The reverse of the mapping in initState(): type 2 ticks place 1, while 0 and anything
    // outside 1 to 3 tick the last entry, place 3.
    const qsizetype chosen = type >= 1 && type <= 3 ? type - 1 : actions.size() - 1;
    for (qsizetype i = 0; i < actions.size(); ++i)
        actions.at(i)->setChecked(i == chosen);
}

void EditOutlinePage::onContentChanged(const TextEditingValue &oldValue, const TextEditingValue &newValue)
{
    // A change made by undo or redo must not be recorded as a new step, or replaying would feed
    // the history with its own output. The view model gets the text either way, so an undone text
    // reaches it just as a typed one does.
    if (!_contentHistory.replaying())
        _contentHistory.append(oldValue, newValue);
    vm()->onContentChange(newValue.text);
}

// Undo and redo share the two helpers and differ only in the direction asked of the history:
// locate deals with the selection, apply puts in a step's value.
void EditOutlinePage::historyStep(bool undo)
{
    // Answers whether the selection already stands where the step belongs. With the caret at 10
    // and the step at 3, the first call moves the caret to 3, leaves the text alone and returns
    // false; a call after that finds them equal and returns true. A selection with a negative end
    // names no place, so it counts as already there.
    auto locate = [this](const TextSelection &selection) {
        if (selection.start() < 0 || selection.end() < 0)
            return true;
        const TextSelection current = _contentState->value().selection;
        // Base and extent are compared separately, so the same range selected in the opposite
        // direction counts as a different place.
        if (selection.base == current.base && selection.extent == current.extent)
            return true;
        _contentState->setValueDirect(TextEditingValue(_contentState->value().text, selection));
        return false;
    };
    auto apply = [this](const TextEditingValue &value) { _contentState->setTextEditingValue(value); };
    if (undo)
        _contentHistory.undo(locate, apply);
    else
        _contentHistory.redo(locate, apply);
}

void EditOutlinePage::showSaveFailure(const QString &reason)
{
    // Saving can fail again while the first message is still open. Only one dialog is shown at a
    // time, and the reason of a failure that comes meanwhile is dropped.
    if (dialogOpen(this))
        return;
    StandardDialogOptions options;
    options.btnCancel = QStringLiteral("关闭");
    options.btnConfirm = QStringLiteral("自行复制");
    auto *dialog = new ConfirmDialog(
        {QStringLiteral("保存失败"),
            QStringLiteral("当前大纲内容保存失败，为保障你的数据安全，请自行备份内容或导出"
                           "大纲。\n失败原因：")
                + reason},
        options);
    // Both buttons only close it: the author copies the text from the fields.
    detachLogged(dialog->showSafe(), QStringLiteral("EditOutlinePage.showSaveFailure"));
}
