#pragma once

#include "input_area_core.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

// What a session hands the editor to load.
struct InitData
{
    QString title;
    QString content;
    int words = 0;
    int cursor = 0;
    bool focus = false;
    bool jumpToBottom = false;
    // The title field takes the keyboard instead, the caret at its end (a chapter just made, which
    // the author names first).
    bool titleFocus = false;
};

// Where a session's floating card was: kept by the session while it has no card.
struct FloatData
{
    double width = 184;
    double height = 252;
    double x = 4;
    double y = 52;
    double fontSizeOffset = 0;
};

// One article being edited (a chapter or an outline), as the editor drives it. The writing sessions
// implement it.
class EditSession : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual int editId() const = 0;
    virtual bool isOutline() const { return false; }
    // Loads the article before it is shown; failures reach the caller of bindSession.
    virtual QCoro::Task<void> onBinding() { co_return; }
    virtual InitData makeInitData() = 0;
    virtual void onUnBind() { }
    virtual void onTitleChanging(const QString &title, bool byUser) { }
    virtual void chapterChanging() { }
    virtual void onArticleChange(const QString &title, const QString &content) { }
    virtual QCoro::Task<void> onArticleUpdate(ArticleUpdate update) { co_return; }
    virtual void onEditWordsChange(int words) { }
    virtual void onShowInputArea() { }
    virtual void onHideInputArea() { }

    bool equals(const EditSession &other) const
    {
        return this == &other || (typeid(*this) == typeid(other) && editId() == other.editId());
    }

    InitData initData;
    int tabKey = 0;
    int inputKey = 0;
    int floatKey = 0;
    std::optional<FloatData> floatData;
};
