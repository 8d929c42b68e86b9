#pragma once

#include "editor_editable_text.h"
#include "module/editor/edit_session.h"
#include "module/editor/input_area_core.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

// The editing surface of one session: the title field above the content field in one scroll view.
class InputArea : public QWidget
{
    Q_OBJECT

public:
    InputArea(EditSession *session, InputAreaCore::Callbacks callbacks, QWidget *parent = nullptr);
    ~InputArea() override;

    EditSession *session() const { return _session; }
    InputAreaCore *core() { return &_core; }
    EditorEditableText *contentField() { return _content; }
    QLineEdit *titleField() { return _title; }
    QScrollArea *scrollArea() { return _scroll; }
    void setScrollBarColour(const QColor &colour);

    void setEditable(bool editable);
    bool hasFocus() const { return _content->hasFocus(); }
    void showKeyboard() { _content->setFocus(Qt::OtherFocusReason); }
    void hideKeyboard();
    // Animated over scrollMs with ease-out.
    void scrollToTop();
    void scrollToBottom();
    static constexpr int scrollMs = 300;
    void scrollToPercent(double fraction);
    void visibleCaretOnScreen();
    // Loads the session's initial data (after the first frame).
    void setup();
    // The side insets in percent of the area's width (for both sides together) and the bottom space in
    // percent of its height; they follow every resize.
    void setInsets(qreal horizontalPercent, qreal bottomPercent);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reveal(const QRectF &rect);
    void animateScrollTo(int value);
    void applyInsets();

    QPointer<EditSession> _session;
    InputAreaCore _core;
    QScrollArea *_scroll;
    QLineEdit *_title;
    EditorEditableText *_content;
    qreal _horizontalPercent = 12;
    qreal _bottomPercent = 5;
    // Times the content field took the focus: a setup that asked for none before then gives way.
    int _focusIns = 0;
    // The setup under way gives the keyboard to the title rather than the text.
    bool _titleFocus = false;
};
