#pragma once

#include "content_change_listener.h"

#include <QList>
#include <QObject>

#include <memory>

using ListenerPtr = std::shared_ptr<ContentChangeListener>;

// Keeps the content listeners of one editor controller: an exclusive stack whose top owns the field's
// highlights, and a shared list of observers. Membership changes run on a later event turn.
class EditorContentChanger : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void addListener(ListenerPtr listener, bool exclusive = true, bool lowPriority = false);
    void delListener(ListenerPtr listener);
    void onBind(ContentHost *host);
    void onUnbind();
    void onContentChange(
        const TextEditingValue &oldValue, const TextEditingValue &newValue, ContentChangeCause cause);

    ContentHost *host() const { return _host; }
    const QList<ListenerPtr> &exclusive() const { return _exclusive; }
    const QList<ListenerPtr> &shared() const { return _shared; }

private:
    static qsizetype find(const QList<ListenerPtr> &list, const ContentChangeListener &listener);
    void clearHighlights();

    ContentHost *_host = nullptr;
    QList<ListenerPtr> _exclusive;
    QList<ListenerPtr> _shared;
};
