#pragma once

#include "edit_session.h"

#include <QCoroTask>
#include <QList>

class EditorContentChanger;
class InputAreaCore;

// The editor as the writing sessions and their open book drive it: the sessions it shows as tabs and
// floating cards, and the editing surface of each. The editor controller is one.
class SessionEditor
{
public:
    virtual ~SessionEditor() = default;

    // Loads the session (onBinding), makes its first data and shows it in place of the current tab,
    // or as the first tab. Raises "重复绑定 editId:<id>" when a session of that id is bound.
    virtual QCoro::Task<void> bindSession(EditSession *session) = 0;
    virtual void unbindSession(EditSession *session) = 0;
    // A tab becomes the current one; a floating card comes to the top.
    virtual void showSession(EditSession *session, bool animateTo = true) = 0;
    // Tabs first, then floating cards; none when no session has the id.
    virtual EditSession *getSessionById(int editId) const = 0;
    // The tabs followed by the floating cards.
    virtual QList<EditSession *> sessions() const = 0;
    // The current tab's session, or none.
    virtual EditSession *currentSession() const = 0;
    // The editing surface of the session's input area, or none while it has no area.
    virtual InputAreaCore *inputCoreOf(const EditSession *session) const = 0;
    virtual EditorContentChanger *contentChanger() = 0;
};
