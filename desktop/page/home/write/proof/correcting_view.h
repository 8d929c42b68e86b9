#pragma once

#include "entity/dto/corrected_dto.h"
#include "module/editor/magic_text.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class Corrector;
class EditController;
class EditorEditableTextState;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

// The proof-read once started: the queue place, the progress with the errors found so far, and when
// done the bar that walks through the corrections marked in the editor, accepting or ignoring each.
class CorrectingView : public QWidget
{
    Q_OBJECT

public:
    CorrectingView(Corrector *corrector, EditController *controller, QWidget *parent = nullptr);
    ~CorrectingView() override;

    // The texts shown: the queue or progress lines, or the bar's message and counter.
    QString queueText() const;
    QString progressText() const;
    QString foundText() const;
    QString messageText() const;
    QString counterText() const;
    QPushButton *acceptButton() const { return _accept; }
    QPushButton *ignoreButton() const { return _ignore; }
    QToolButton *previousButton() const { return _previous; }
    QToolButton *nextButton() const { return _next; }
    MagicPtr target() const { return _target; }

    // Applies the focused correction to the text and drops its mark; a correction whose text was
    // changed since it was marked is refused with a toast and dropped.
    void acceptTarget();
    void ignoreTarget();

private:
    void onProgress(double progress);
    void rebuild();
    // The editor's highlight state, or none without an active field.
    EditorEditableTextState *magics() const;
    // The corrections received so far as marks over the editor's stored text.
    QList<MagicPtr> buildMagics() const;
    std::optional<CorrectedDto> correctionOf(const MagicPtr &magic) const;

    QPointer<Corrector> _corrector;
    QPointer<EditController> _controller;
    QList<CorrectedDto> _corrects;
    MagicPtr _target;
    QStackedWidget *_pages;
    QLabel *_queue;
    QLabel *_progress;
    QLabel *_found;
    QLabel *_message;
    QLabel *_counter;
    QToolButton *_previous;
    QToolButton *_next;
    QPushButton *_accept;
    QPushButton *_ignore;
};
