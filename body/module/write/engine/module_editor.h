#pragma once

#include "module/write/engine/engine_module.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class EditActions;

// "_Editor": the text, title, selection, history and scrolling of the page's editor.
class ModuleEditor : public EngineModule
{
public:
    ModuleEditor();

    static QString declareStatement();
    static QString help();
    QString getDeclareStatement() const override { return declareStatement(); }
    std::shared_ptr<hetu::ExternalClass> getBinding() const override;
    void unbindAction() override;

    static void bindAction(EditActions *controller);
    // The bound controller; raises "_Editor未初始化" when none is bound.
    static EditActions &editController();
    static EditActions *editControllerOpt();

    static void undo();
    static void redo();
    static void scrollToTop();
    static void scrollToBottom();
    static int getTitleLength();
    static int getContentLength();
    static QString getTitle();
    // Both none: the whole content; end none: from start on; start none with end given raises. The
    // range is cut from the source form and answered as clean text.
    static QString getContent(std::optional<int> start = {}, std::optional<int> end = {});
    static int getWords();
    static void setTitle(const QString &title);
    static void setContent(const QString &content, std::optional<int> cursorOffset = {});
    static QList<int> getSelection();
    static void setSelection(int start, int end);
    static void deleteContent(int start, int end);
    static void insertContent(
        const QString &content, std::optional<int> start = {}, std::optional<int> end = {});

    // Host only.
    static QCoro::Task<void> hideKeyboard();
    static QCoro::Task<void> showKeyboard();
    static bool hasFocus();
    static QCoro::Task<void> saveContent();
    static QCoro::Task<void> importText();
    static void showWordsInfo();
};
