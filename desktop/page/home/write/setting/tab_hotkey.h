#pragma once

#include "module/hotkey/hot_key.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class HotKeyRecorder;
class SelectBox;
class SpecificHotkey;
class StableBtn;

// The write-setting dialog's "快捷键设置": one row per configurable hotkey (boss key, save chapter,
// one-key layout, insert divider) whose button records a new combination, and the modifier of the
// quick-input keys. While the tab lives no system-wide hotkey is registered, so the boss key does not
// act on the combinations being pressed; when it goes the boss key is registered again.
class TabHotkey : public QWidget
{
    Q_OBJECT

public:
    static inline const QString recordingText = QStringLiteral("请直接按键盘进行设置");
    // The quick-input modifier choices, in order.
    static const QStringList &quickInputChoices();

    explicit TabHotkey(QWidget *parent = nullptr);
    ~TabHotkey() override;

    // "Ctrl + Shift + K": the modifiers' display names and the key's label, joined with " + ".
    static QString printHotkey(const HotKey &hotKey);
    // The display name of a modifier of the global-hotkey service.
    static QString modifierName(const QString &modifier);

    const QList<SpecificHotkey *> &entries() const { return _entries; }
    // The entry being recorded, or none.
    SpecificHotkey *recording() const { return _recording; }
    StableBtn *button(int index) const { return _buttons.value(index); }
    // The row of the quick-input modifier and its select box.
    QWidget *quickInputRow() const { return _quickInputRow; }
    SelectBox *quickInputBox() const { return _quickInputBox; }

    void startRecording(SpecificHotkey *entry);
    void stopRecording();
    // Stores the quick-input modifier chosen by its display name ("Ctrl", "Alt").
    void chooseQuickInput(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void onRecorded(const HotKey &hotKey);
    // The name of the entry or writing-page key already holding the combination, or empty.
    QString holderOf(const HotKey &hotKey, const SpecificHotkey *except) const;
    void redraw();
    QWidget *buildQuickInputRow();
    void rebuildQuickInput();
    // The choice the select box shows: the stored modifier's name, or the first choice.
    static QString shownQuickInput();
    static void refreshWritePage();

    QList<SpecificHotkey *> _entries;
    QList<StableBtn *> _buttons;
    SpecificHotkey *_recording = nullptr;
    HotKeyRecorder *_recorder = nullptr;
    QWidget *_quickInputRow = nullptr;
    QWidget *_quickInputHolder = nullptr;
    SelectBox *_quickInputBox = nullptr;
};
