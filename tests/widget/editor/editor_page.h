/*
 * Builds an editor and its controller for tests and records what they report. A recording session
 * is bound through the controller, which then gives the input area and its content field. Listener
 * calls land in plain lists that a test can read afterwards.
 */
#pragma once

#include "module/editor/edit_session.h"
#include "testkit/wait.h"
#include "widget/editor/edit_controller.h"
#include "widget/editor/editor.h"
#include "widget/editor/input_area.h"

#include <QApplication>
#include <QCoroTask>

#include <memory>

// A session of one chapter whose saves are recorded.
class FakeSession : public EditSession
{
public:
    FakeSession(int id, QString content)
        : _id(id)
        , _content(std::move(content))
    { }
    int editId() const override { return _id; }
    InitData makeInitData() override
    {
        // The text stays the one given at construction; recorded saves do not change it.
        return InitData {QStringLiteral("第一章"), _content, 0, 0, true, false};
    }
    void onUnBind() override { ++unbinds; }
    QCoro::Task<void> onArticleUpdate(ArticleUpdate update) override
    {
        // A QCoro task starts at once, so the update is listed before the call returns.
        updates << update;
        co_return;
    }
    int unbinds = 0;
    QList<ArticleUpdate> updates;

private:
    int _id;
    QString _content;
};

// The writing page's side of the editor: a controller with its listeners set and a shown editor.
struct EditorPage
{
    explicit EditorPage(bool shown = true)
        : controller([this](int i) { indexes << i; }, [this](int n) { counts << n; })
    {
        controller.setWriteWordsListener([](bool) {});
        controller.setHistoryListener([](bool, bool) {});
        controller.setSelectChangeListener([this](int words) { selectedWords << words; });
        editor = std::make_unique<Editor>(&controller);
        editor->resize(600, 400);
        if (shown)
            editor->show();
    }
    // The lists precede the controller because its listeners append to them, and members are
    // destroyed in reverse order.
    QList<int> indexes;
    QList<int> counts;
    QList<int> selectedWords;
    EditController controller;
    // Declared after the controller it was given, so it is destroyed first.
    std::unique_ptr<Editor> editor;
};

// A page with one bound chapter whose content field has the focus.
struct BoundPage
{
    explicit BoundPage(const QString &content, bool shown = true)
        : page(shown)
        , session(1, content)
    {
        waitFor(page.controller.bindSession(&session));
        area = page.controller.input();
        field = area->contentField();
        if (shown)
            focusContent();
    }
    void focusContent()
    {
        // A widget gets keyboard focus only in the active window, so activation comes before
        // setFocus().
        QApplication::setActiveWindow(page.editor.get());
        field->setFocus();
        QApplication::processEvents();
    }
    QString content() const { return page.controller.getSourceContent(); }

    EditorPage page;
    FakeSession session;
    InputArea *area = nullptr;
    EditorEditableText *field = nullptr;
};
