/*
 * Builds the panel where a book's quick-input phrases are managed and keeps its widgets in step
 * with the view model. initState lays out the fixed parts once, and rebuild then refreshes what
 * can change: the font-size box, the shortcut text and the chips. User actions go the other way,
 * from chip callbacks and dialogs into view-model coroutines, which run detached with their errors
 * logged under a name. Callbacks and coroutines that can outlive the view or its model hold a
 * QPointer and check it before use.
 */
#include "desktop/page/home/write/quick_input/quick_input_manage_view.h"

#include "desktop/page/home/write/quick_input/quick_input_chip_area.h"
#include "desktop/page/home/write/setting/notify_write_setting_change.h"
#include "desktop/page/home/write/setting/select_box.h"
#include "desktop/page/home/write/setting/write_setting_dialog.h"
#include "desktop/page/home/write/vm/quick_input_rule.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/text_input_dialog.h"
#include "widget/display/themed_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A small hint line in the error colour, which followColour ties to the label's window-text role.
QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // QLabel otherwise guesses whether a string is rich text; plain text shows every character as
    // written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    ThemedText::followColour(label, QPalette::WindowText, themes::colorError);
    return label;
}

// A 48 px row with the name at the left and the control pushed to the right edge by the stretch.
QWidget *settingRow(const QString &name, QWidget *control, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setFixedHeight(48);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(name, row);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(13);
    label->setFont(font);
    line->addWidget(label);
    line->addStretch();
    // The row becomes the control's owner, whatever parent the caller gave it, so both are deleted
    // together.
    control->setParent(row);
    line->addWidget(control);
    return row;
}

// Shared by the create and edit dialogs, which differ in title, starting text and submit action.
// The dialog is shown without waiting, so the caller gets the pointer while it is still open. The
// bool from submit decides what happens next: false keeps the dialog open for another try.
TextInputDialog *phraseDialog(QString title, QString text, std::function<QCoro::Task<bool>(QString)> submit)
{
    TextInputDialog::Content content;
    content.title = std::move(title);
    content.text = std::move(text);
    content.hint = QStringLiteral("点此输入快捷输入内容");
    // The same limit the rule class holds, so the input field and the phrase rules can't drift
    // apart.
    content.maxLength = QuickInputRule::maxLength;
    content.onSubmit = std::move(submit);
    auto *dialog = new TextInputDialog(std::move(content));
    detachLogged(dialog->show(), QStringLiteral("QuickInputManageView.phraseDialog"));
    return dialog;
}

} // namespace

QuickInputManageView::QuickInputManageView(std::int64_t bookId, std::function<void()> close, QWidget *parent)
    : StateOf<QuickInputManageViewVm>(parent)
    , _bookId(bookId)
    , _closeView(std::move(close))
{ }

// State is disposed here, while this class's members and overrides still exist; in a base
// destructor both would already be gone.
QuickInputManageView::~QuickInputManageView()
{
    disposeState();
}

BaseViewModel *QuickInputManageView::createVM()
{
    return new QuickInputManageViewVm(_bookId);
}

// Creates every lasting widget in order from top to bottom. The font-size box is left out, since
// rebuild makes it anew each time.
void QuickInputManageView::initState()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 16, 24);
    column->setSpacing(0);

    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("快捷输入管理"), this);
    title->setFont(themes::headline3().copyWith(16).font());
    titleRow->addWidget(title);
    titleRow->addStretch();
    // Shared by the close button and the chip callbacks below, which do nothing once the view has
    // been destroyed.
    QPointer<QuickInputManageView> self(this);
    _close = new CloseBtn(
        [self] {
            if (self && self->_closeView)
                self->_closeView();
        },
        this);
    titleRow->addWidget(_close);
    column->addLayout(titleRow);
    column->addSpacing(8);

    // An empty holder with its own layout stays in the row for good, so rebuild can swap the box
    // inside it without touching the rest of the column.
    auto *fontSizeHolder = new QWidget(this);
    _fontSizeRow = new QHBoxLayout(fontSizeHolder);
    _fontSizeRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(settingRow(QStringLiteral("快捷输入展示字体大小"), fontSizeHolder, this));

    _hotkey = new QToolButton(this);
    _hotkey->setAutoRaise(true);
    _hotkey->setCursor(Qt::PointingHandCursor);
    connect(_hotkey, &QToolButton::clicked, this, &QuickInputManageView::openHotkeySetting);
    column->addWidget(settingRow(QStringLiteral("快捷输入的快捷键"), _hotkey, this));
    column->addSpacing(8);
    column->addWidget(note(
        QStringLiteral("*目前仅前10位快捷输入内容支持快捷键输入，分别对应“1~9”的数字键，第10位则对应“0”"),
        this));
    column->addSpacing(4);
    column->addWidget(note(QStringLiteral("*按住并拖拽完成排序，点击编辑内容"), this));
    column->addSpacing(12);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The holder takes the viewport's width, so with the horizontal bar off the chips scroll only
    // up and down.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget(scroll);
    auto *holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 8, 0);
    // Editing goes through a dialog first, while deleting and moving change the list straight
    // away. The chip area keeps no link to the view model: it reports a phrase or a pair of
    // indexes, and rebuild hands it the new list.
    _chips = new QuickInputChipArea({.edit =
                                            [self](const QString &phrase) {
                                                if (self)
                                                    self->openEditDialog(phrase);
                                            },
                                        .remove =
                                            [self](const QString &phrase) {
                                                if (self)
                                                    detachLogged(self->vm()->deleteQuickInput(phrase),
                                                        QStringLiteral("QuickInputManageView.delete"));
                                            },
                                        .move =
                                            [self](int from, int to) {
                                                if (self)
                                                    detachLogged(self->vm()->swapQuickInput(from, to),
                                                        QStringLiteral("QuickInputManageView.move"));
                                            }},
        holder);
    holderColumn->addWidget(_chips);
    // Keeps a short list of chips at the top of the scroll area instead of spreading it over the
    // height.
    holderColumn->addStretch();
    scroll->setWidget(holder);
    // Stretch 1 gives the list all spare height, so the create button stays at the bottom of the
    // panel.
    column->addWidget(scroll, 1);
    column->addSpacing(12);

    _create = new QPushButton(QStringLiteral("新增"), this);
    _create->setFixedHeight(36);
    _create->setCursor(Qt::PointingHandCursor);
    connect(_create, &QPushButton::clicked, this, [this] { openCreateDialog(); });
    column->addWidget(_create);
    // Fills the font-size holder and the shortcut text, which are still empty at this point.
    rebuild();
}

// Brings the panel up to date with the stored settings and the phrase list. The size and the
// shortcut text come from static functions and need no view model; the phrases do, so they wait
// until the state has started.
void QuickInputManageView::rebuild()
{
    // Before initState has built the layout there is nothing to refresh.
    if (!_fontSizeRow)
        return;
    // The box keeps no state: it is made again with the stored size.
    if (_fontSize) {
        // Hidden at once so that two boxes never show side by side. deleteLater leaves the
        // destruction to the event loop, because the old box's own selection callback may have led
        // here and still be on the stack.
        _fontSize->hide();
        _fontSize->deleteLater();
    }
    QPointer<QuickInputManageView> self(this);
    SelectBox::Options options;
    options.text = QString::number(QuickInputManageViewVm::fontSize());
    options.width = 120;
    // Reads the stored size when the menu asks for its data, not when the box is made. A stored 14
    // gives index 4 in the list from 10 to 20; a size outside the list gives -1, no selection.
    options.data = [] {
        SelectMenuData data;
        const QList<int> sizes = QuickInputManageViewVm::fontSizes();
        data.selectedIndex = int(sizes.indexOf(QuickInputManageViewVm::fontSize()));
        for (int size : sizes)
            data.items << size;
        return data;
    };
    options.onSelected = [self](const QVariant &item) {
        if (self)
            self->chooseFontSize(item.toInt());
    };
    options.itemFormatter = [](const QVariant &item) { return QString::number(item.toInt()); };
    _fontSize = new SelectBox(std::move(options));
    // The box was made without a parent; adding it to the layout hands it to the holder.
    _fontSizeRow->addWidget(_fontSize);
    _hotkey->setText(QuickInputManageViewVm::hotkeyText());
    if (isStarted())
        _chips->setPhrases(vm()->quickInputs());
    BaseState::rebuild();
}

void QuickInputManageView::chooseFontSize(int size)
{
    // The lambda captures nothing and takes its values as parameters. It is a local object that is
    // gone when this method returns, so captures would dangle after the first suspension, while
    // parameters live on in the coroutine's own frame.
    auto choosing = [](QPointer<QuickInputManageViewVm> model, int chosen) -> QCoro::Task<> {
        if (!model)
            co_return;
        auto storing = model->setFontSize(chosen);
        co_await std::move(storing);
        // Sent only after the store has completed, so listeners that read the setting find the new
        // size.
        notifyWriteSettingChange();
    };
    detachLogged(choosing(QPointer<QuickInputManageViewVm>(vm()), size),
        QStringLiteral("QuickInputManageView.fontSize"));
}

TextInputDialog *QuickInputManageView::openCreateDialog()
{
    // A full book is refused before any typing; mayCreate has then already shown the reason.
    // submitCreate checks again, since the list may change while the dialog is open.
    if (!vm()->mayCreate())
        return nullptr;
    QPointer<QuickInputManageViewVm> model(vm());
    return phraseDialog(
        QStringLiteral("新建快捷输入"), QString(), [model](QString text) -> QCoro::Task<bool> {
            // With the view model gone nothing can be stored, so the dialog is allowed to close.
            if (!model)
                co_return true;
            auto submitting = model->submitCreate(std::move(text));
            const bool done = co_await std::move(submitting);
            co_return done;
        });
}

// The phrase itself is the key for the edit: it is copied into the submit action and looked up
// again in the list on confirmation, so a reorder in the meantime doesn't matter.
TextInputDialog *QuickInputManageView::openEditDialog(const QString &phrase)
{
    QPointer<QuickInputManageViewVm> model(vm());
    return phraseDialog(
        QStringLiteral("编辑快捷输入"), phrase, [model, phrase](QString text) -> QCoro::Task<bool> {
            if (!model)
                co_return true;
            auto submitting = model->submitEdit(phrase, std::move(text));
            const bool done = co_await std::move(submitting);
            co_return done;
        });
}

void QuickInputManageView::openHotkeySetting()
{
    // The view travels as a parameter for the same reason as in chooseFontSize.
    auto opening = [](QPointer<QuickInputManageView> self) -> QCoro::Task<> {
        auto showing = WriteSettingDialog::showOn(WriteSettingDialog::hotkey);
        co_await std::move(showing);
        // The view may have been closed while the setting dialog was open. If it is still there,
        // rebuild reads the modifier name again.
        if (self)
            self->rebuild();
    };
    detachLogged(
        opening(QPointer<QuickInputManageView>(this)), QStringLiteral("QuickInputManageView.hotkey"));
}
