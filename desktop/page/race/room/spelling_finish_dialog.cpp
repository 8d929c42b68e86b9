/*
 * Shows a player how a race ended for them and hands the same ending on to the battle report. The
 * constructor looks up the room user's own rank and derives title and content from it, and
 * createBody only lays those strings out. Without such a rank the texts stay empty and initState
 * closes the dialog again.
 */
#include "desktop/page/race/room/spelling_finish_dialog.h"

#include "desktop/page/race/room/race_room_parts.h"
#include "desktop/page/race/room/spelling_ending_dialog.h"
#include "desktop/page/race/room/vm/spelling_room_texts.h"
#include "module/spelling/spelling_room.h"
#include "tool/theme/themes.h"
#include "widget/display/themed_text.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {
StandardDialogOptions finishButtons()
{
    StandardDialogOptions options;
    options.btnCancel = QString();
    options.btnConfirm = QStringLiteral("查看战报");
    options.barrierDismissible = false;
    return options;
}
} // namespace

SpellingFinishDialog::SpellingFinishDialog(
    std::shared_ptr<SpellingRoom> room, SpellingEnding ending, QWidget *parent)
    : StandardDialog(finishButtons(), DialogOptions::ofWidth(384), parent)
    , _room(std::move(room))
    , _ending(std::move(ending))
{
    const auto own = _ending.getSelfRank(_room ? _room->uid() : 0);
    _hasRank = own.has_value();
    if (own) {
        _victory = own->victory;
        _title = SpellingRoomTexts::finishTitle(_victory);
        _content = SpellingRoomTexts::finishContent(*own);
    }
}

SpellingFinishDialog::~SpellingFinishDialog()
{
    disposeState();
}

// The zero timer puts the dismissal off to the next turn of the event loop, so the dialog is not
// closed from inside its own set-up. With this as context, the call is dropped if the dialog is
// destroyed first.
void SpellingFinishDialog::initState()
{
    // A watcher has no result to see.
    if (!_hasRank)
        QTimer::singleShot(0, this, [this] { dismiss(); });
}

QWidget *SpellingFinishDialog::createBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *title
        = ThemedText::text(_title, 18, _victory ? std::optional(themes::colorPrimary()) : std::nullopt, true);
    title->setObjectName(QStringLiteral("finishTitle"));
    column->addWidget(title);
    auto *content = ThemedText::text(_content, 14);
    content->setWordWrap(true);
    column->addWidget(content);
    return body;
}

void SpellingFinishDialog::onConfirm()
{
    // Copied before dismiss(), so that building the report does not depend on this dialog's
    // members afterwards.
    auto room = _room;
    auto ending = _ending;
    dismiss();
    auto *report = new SpellingEndingDialog(room, ending);
    report->open();
}
