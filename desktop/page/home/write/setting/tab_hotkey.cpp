/*
 * Lets the user rebind the configurable hotkeys and pick the modifier of the quick-input digits. A
 * click on a row's button makes its entry the recording one; the recorder's combinations then
 * reach onRecorded, which refuses a taken one and otherwise updates the entry, stores it and
 * refreshes the writing page and the buttons. _recording is the shared state: it decides which
 * entry a combination goes to and which button is framed. An accepted combination does not end the
 * recording; a press elsewhere in the tab, a quick-input choice or the tab's destruction does.
 */
#include "desktop/page/home/write/setting/tab_hotkey.h"

#include "desktop/page/home/write/setting/select_box.h"
#include "desktop/page/home/write/vm/write_page_vm.h"
#include "module/hotkey/hot_key_recorder.h"
#include "module/hotkey/hotkeys.h"
#include "page/view_model_registry.h"
#include "tool/log/common_log.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"
#include "widget/button/stable_btn.h"
#include "widget/scaffold/app_setup_container.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The button of one hotkey, 188 x 28: its combination left-aligned, framed in the theme's primary
// colour while it records.
class HotkeyButton : public StableBtn
{
public:
    explicit HotkeyButton(std::function<void()> onPressed)
    {
        setFixedSize(188, 28);
        setGuarded(false);
        setFeedbackRadius(4);
        setOnPressed(std::move(onPressed));
    }
    // Hides QWidget::show(): this overload only sets what is painted and announced, it does not
    // make the widget visible.
    void show(const QString &text, bool recording)
    {
        _text = text;
        _recording = recording;
        setAccessibleName(text);
        update();
    }
    const QString &text() const { return _text; }

protected:
    void paintContent(QPainter &painter) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(_recording ? themes::colorPrimary() : themes::colorDialogDivider(), 1));
        // The half-pixel inset centres the 1 px pen inside the widget; on the bare rect half of
        // the line would fall outside and be cut.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.setPen(themes::colorText());
        painter.setFont(themes::bodyText1().copyWith(11, std::nullopt, 400).font());
        painter.drawText(rect().adjusted(16, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter, _text);
    }

private:
    QString _text;
    bool _recording = false;
};

} // namespace

const QStringList &TabHotkey::quickInputChoices()
{
    static const QStringList choices = {QStringLiteral("Ctrl"), QStringLiteral("Alt")};
    return choices;
}

TabHotkey::TabHotkey(QWidget *parent)
    : QWidget(parent)
    , _entries(hotkeys().getSpecificHotkeys())
{
    // No system-wide hotkey acts while combinations are pressed here.
    detachLogged(hotkeys().removeListen(), QStringLiteral("TabHotkey.removeListen"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 24, 0);
    column->setSpacing(0);
    // _buttons is filled in the order of _entries, so one index finds both the entry and its
    // button; redraw and eventFilter depend on that.
    for (SpecificHotkey *entry : std::as_const(_entries)) {
        auto *button = new HotkeyButton([this, entry] { startRecording(entry); });
        _buttons << button;
        column->addWidget(
            new AppSetupContainer(entry->name(), button, {.centerName = true, .centerRow = true}));
    }
    _quickInputRow = new AppSetupContainer(
        QStringLiteral("快捷输入"), buildQuickInputRow(), {.centerName = true, .centerRow = true});
    column->addWidget(_quickInputRow);
    column->addStretch();
    redraw();
}

TabHotkey::~TabHotkey()
{
    // Runs before listening resumes, so nothing is recorded once the boss key is back. Its redraw
    // may still use the buttons, as QWidget deletes its children only after this body.
    stopRecording();
    // The boss key comes back with its current combination, the new one when it was recorded here.
    try {
        // An exception leaving a destructor would terminate the program, so a failed registration
        // is logged and shown instead.
        hotkeys().addListen();
    } catch (const AppException &error) {
        CommonLog::logWarn(
            QStringLiteral("TabHotkey: the boss key cannot be registered: ") + error.message());
        Toasts::showFail(error.message());
    }
}

QWidget *TabHotkey::buildQuickInputRow()
{
    auto *box = new QWidget;
    box->setFixedSize(188, SelectBox::boxHeight);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    _quickInputHolder = new QWidget;
    _quickInputHolder->setFixedSize(132, SelectBox::boxHeight);
    // Constructing the layout with the holder as parent installs it, which is why layout() is not
    // null on the next line.
    new QHBoxLayout(_quickInputHolder);
    _quickInputHolder->layout()->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_quickInputHolder);
    auto *suffix = new QLabel(QStringLiteral("+数字键"));
    suffix->setFont(themes::bodyText1().copyWith(11, std::nullopt, 400).font());
    row->addWidget(suffix);
    row->addStretch();
    rebuildQuickInput();
    return box;
}

// The result is one of the choices even when reading fails: the name then stays empty, is not
// among them, and "Ctrl" is returned.
QString TabHotkey::shownQuickInput()
{
    QString name;
    try {
        name = hotkeys().quickInputModifierName();
    } catch (const AppException &error) {
        CommonLog::logWarn(QStringLiteral("TabHotkey: ") + error.message());
    }
    // "Command" (stored by another version) is not offered: the first choice stands for it.
    return quickInputChoices().contains(name) ? name : quickInputChoices().first();
}

void TabHotkey::rebuildQuickInput()
{
    // Null on the first call, where delete does nothing. Later the old box drops out of the
    // holder's layout as it is destroyed, so the holder has one box at a time.
    delete _quickInputBox;
    SelectBox::Options options;
    options.text = shownQuickInput();
    options.width = 132;
    // The stored modifier is read again whenever the menu asks for its data. "Alt" gives index 1,
    // an unoffered name falls back to "Ctrl" and index 0, so the index is not -1.
    options.data = [] {
        SelectMenuData data;
        data.selectedIndex = int(quickInputChoices().indexOf(shownQuickInput()));
        for (const QString &choice : quickInputChoices())
            data.items << choice;
        return data;
    };
    options.onSelected = [this](const QVariant &item) { chooseQuickInput(item.toString()); };
    _quickInputBox = new SelectBox(options);
    _quickInputHolder->layout()->addWidget(_quickInputBox);
}

QString TabHotkey::modifierName(const QString &modifier)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("capsLock"), QStringLiteral("⇪")},
        {QStringLiteral("shift"), QStringLiteral("⇧")},
        {QStringLiteral("control"), QStringLiteral("Ctrl")},
        {QStringLiteral("alt"), QStringLiteral("Alt")},
        {QStringLiteral("meta"), QStringLiteral("⊞")},
        {QStringLiteral("fn"), QStringLiteral("fn")},
    };
    // A modifier missing from the table is shown under its own name.
    return names.value(modifier, modifier);
}

// Modifiers keep their stored order. "control" and "shift" with the K key give "Ctrl + ⇧ + K";
// without modifiers the label stands alone, with no leading separator.
QString TabHotkey::printHotkey(const HotKey &hotKey)
{
    QStringList modifiers;
    for (const QString &modifier : hotKey.modifiers)
        modifiers << modifierName(modifier);
    const std::optional<Qt::Key> key = HotKey::qtKey(hotKey.keyCode);
    // A key code without a Qt key is shown as it is stored, so the button is not left blank for
    // it.
    QString label = key ? QKeySequence(*key).toString(QKeySequence::NativeText) : hotKey.keyCode;
    label.remove(QStringLiteral("Numpad "));
    const QString separator = QStringLiteral(" + ");
    return modifiers.isEmpty() ? label : modifiers.join(separator) + separator + label;
}

void TabHotkey::startRecording(SpecificHotkey *entry)
{
    // Called during a recording, this only moves the target to the new entry; the recorder and the
    // event filter already in place are reused.
    _recording = entry;
    if (!_recorder) {
        _recorder = new HotKeyRecorder(this);
        connect(_recorder, &HotKeyRecorder::recorded, this, &TabHotkey::onRecorded);
        // The filter sits on the application because a press on a child widget that accepts it
        // would not reach this tab's mousePressEvent.
        QCoreApplication::instance()->installEventFilter(this);
    }
    redraw();
    Toasts::showInfo(recordingText);
}

void TabHotkey::stopRecording()
{
    if (!_recorder)
        return;
    QCoreApplication::instance()->removeEventFilter(this);
    delete _recorder;
    _recorder = nullptr;
    // Must be cleared before redraw, which frames the button whose entry equals _recording.
    _recording = nullptr;
    redraw();
}

// Combinations are compared as Qt key combinations, and the configurable entries are searched
// before the fixed keys. `except` is the entry being recorded: without it, pressing its present
// combination again would be refused as taken by itself.
QString TabHotkey::holderOf(const HotKey &hotKey, const SpecificHotkey *except) const
{
    const QKeyCombination wanted = Hotkeys::getSingleActivator(SpecificHotkey(QString(), QString(), hotKey));
    for (const SpecificHotkey *entry : _entries) {
        if (entry != except && Hotkeys::getSingleActivator(*entry) == wanted)
            return entry->name();
    }
    // The writing page's fixed keys: find, and every digit with the quick-input modifier (the keypad's
    // digits read as the main row's).
    if (wanted == QKeyCombination(Qt::ControlModifier, Qt::Key_F))
        return QStringLiteral("查找");
    const Qt::KeyboardModifiers quick = Hotkeys::quickInputQtModifier(hotkeys().quickInputModifier());
    // The modifiers must match exactly. With Ctrl as the quick-input modifier, Ctrl+5 is taken,
    // while Ctrl+Shift+5 and Alt+5 are free.
    if (wanted.keyboardModifiers() == quick && wanted.key() >= Qt::Key_0 && wanted.key() <= Qt::Key_9)
        return QStringLiteral("快捷输入");
    return {};
}

void TabHotkey::onRecorded(const HotKey &hotKey)
{
    if (!_recording)
        return;
    HotKey changed = hotKey;
    // The entry keeps its own scope, whatever the recorder filled in.
    changed.scope = _recording->hotKey().scope;
    // A taken combination is refused, so the earlier binding stays and nothing is dropped.
    if (const QString holder = holderOf(changed, _recording); !holder.isEmpty()) {
        Toasts::showFail(QStringLiteral("该快捷键已被「%1」占用").arg(holder));
        // The recording stays on, so another combination can be pressed at once.
        return;
    }
    // The entry is changed in memory first; the redraw below reads it without waiting for the
    // detached store.
    _recording->setHotKey(changed);
    detachLogged(
        hotkeys().updateSpecificHotkey(*_recording), QStringLiteral("TabHotkey.updateSpecificHotkey"));
    refreshWritePage();
    redraw();
}

// Ends a running recording, then stores the modifier in the background. The box is rebuilt only
// after the store, since it shows the stored value and not the chosen one.
void TabHotkey::chooseQuickInput(const QString &name)
{
    stopRecording();
    // The tab and the name are parameters, not captures: the coroutine frame keeps its own copies,
    // while captures would vanish with the lambda object when this method returns. The QPointer
    // turns null if the tab is closed during the store; the page is refreshed even then.
    auto storing = [](QPointer<TabHotkey> tab, QString chosen) -> QCoro::Task<> {
        auto updating = hotkeys().updateSpecificHotkeyModifierByName(chosen);
        co_await std::move(updating);
        if (tab)
            tab->rebuildQuickInput();
        refreshWritePage();
    };
    detachLogged(storing(QPointer<TabHotkey>(this), name), QStringLiteral("TabHotkey.chooseQuickInput"));
}

void TabHotkey::refreshWritePage()
{
    // Without a writing page view model there is nothing to refresh.
    if (auto *page = findVMOpt<WritePageVm>())
        page->refreshShortcuts(false);
}

void TabHotkey::redraw()
{
    for (int i = 0; i < _entries.size(); ++i) {
        // The cast reaches HotkeyButton's own show; it holds because the constructor puts no other
        // type into _buttons.
        static_cast<HotkeyButton *>(_buttons.at(i))
            ->show(printHotkey(_entries.at(i)->hotKey()), _entries.at(i) == _recording);
    }
}

bool TabHotkey::eventFilter(QObject *watched, QEvent *event)
{
    // A press anywhere else in the tab ends the recording.
    if (event->type() == QEvent::MouseButtonPress && _recording) {
        auto *target = qobject_cast<QWidget *>(watched);
        const int index = int(_entries.indexOf(_recording));
        QWidget *button = _buttons.value(index);
        // Presses outside the tab and on the recording button itself leave the recording on. A
        // press on another hotkey's button ends it here, and as the event is passed on, that
        // button's click can then start its own.
        if (target && isAncestorOf(target) && target != button && !button->isAncestorOf(target))
            stopRecording();
    }
    return QWidget::eventFilter(watched, event);
}

// Covers presses on the tab's own surface, which the filter lets by because isAncestorOf is false
// for the widget itself.
void TabHotkey::mousePressEvent(QMouseEvent *event)
{
    stopRecording();
    QWidget::mousePressEvent(event);
}
