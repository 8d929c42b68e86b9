#pragma once

#include "module/hotkey/global_hotkey_service.h"
#include "module/hotkey/specific_hotkey.h"

#include <QCoroTask>
#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

// The configurable key combinations: the boss key (a system-wide grab that hides and shows the main
// window) and the writing page's keys (save the chapter, one-key layout, insert a divider), plus the
// modifier of the quick-input snippets. Each combination is stored in the settings under its id as
// the stored form of its hot key. Made on first use; UI thread.
class Hotkeys : public QObject
{
    Q_OBJECT

public:
    static inline const QString bossKeyId = QStringLiteral("hk_boss_key");
    static inline const QString saveChapterId = QStringLiteral("hk_save_chapter");
    static inline const QString chapterComposingId = QStringLiteral("hk_chapter_composing");
    static inline const QString insertDividerId = QStringLiteral("hk_insert_divider");
    static inline const QString quickInputKey = QStringLiteral("hk_quick_input");
    static inline const QString wrongHotkeyText = QStringLiteral("错误的快捷键");

    Hotkeys();
    ~Hotkeys() override;

    // Each combination reads its hot key from the settings when first asked for.
    SpecificHotkey &bossKey();
    SpecificHotkey &saveChapter();
    SpecificHotkey &chapterComposing();
    SpecificHotkey &insertDivider();
    // Boss key, save chapter, one-key layout, insert divider.
    QList<SpecificHotkey *> getSpecificHotkeys();

    // Writes the stored form of the combination's current hot key under its id.
    QCoro::Task<> updateSpecificHotkey(const SpecificHotkey &hotkey);

    // "control", "alt" or "meta" (the setting, "control" when absent).
    QString quickInputModifier() const;
    // "Ctrl", "Alt" or "Command"; fails with "错误的快捷键" for any other stored value.
    QString quickInputModifierName() const;
    // "Ctrl"/"Control", "Alt"/"Option", "Command"; fails with "错误的快捷键" and writes nothing for
    // any other name.
    QCoro::Task<> updateSpecificHotkeyModifierByName(QString name);
    // The Qt modifier of a quick-input modifier value ("control", "alt", "meta").
    static Qt::KeyboardModifier quickInputQtModifier(const QString &modifier);

    // The in-application shortcut of a combination: shift, alt and meta keep their flags; control,
    // capsLock and fn set the control flag.
    static QKeyCombination getSingleActivator(const SpecificHotkey &hotkey);

    // The platform service the boss key is registered with (not owned; none = nothing registers).
    void setService(GlobalHotkeyService *service);
    GlobalHotkeyService *service() const { return _service; }
    // Registers the boss key; its action runs on the next turn of the event loop after the service
    // reports it. Fails with AppException (the service's message) when the grab is refused.
    void addListen();
    // Removes every registration of this program.
    QCoro::Task<> removeListen();

private:
    SpecificHotkey &made(std::unique_ptr<SpecificHotkey> &slot, const QString &id, const QString &name,
        Qt::Key key, HotKeyScope scope);
    void onPressed(const QString &identifier);

    std::unique_ptr<SpecificHotkey> _bossKey;
    std::unique_ptr<SpecificHotkey> _saveChapter;
    std::unique_ptr<SpecificHotkey> _chapterComposing;
    std::unique_ptr<SpecificHotkey> _insertDivider;
    QPointer<GlobalHotkeyService> _service;
    QMetaObject::Connection _pressed;
};

// The process-wide combinations.
Hotkeys &hotkeys();
