#pragma once

#include "module/spelling/spelling_rank.h"
#include "widget/dialog/standard_dialog.h"

#include <memory>

class QLabel;
class SpellingRoom;

// The end of a race for a player: victory or completion, the words, the place and the stones won
// or lost; "查看战报" leads to the battle report. A watcher gets nothing: it closes at once.
class SpellingFinishDialog : public StandardDialog
{
    Q_OBJECT

public:
    SpellingFinishDialog(
        std::shared_ptr<SpellingRoom> room, SpellingEnding ending, QWidget *parent = nullptr);
    ~SpellingFinishDialog() override;

    bool victory() const { return _victory; }
    const QString &title() const { return _title; }
    const QString &content() const { return _content; }

    void onConfirm() override;

protected:
    QWidget *createBody() override;
    void initState() override;

private:
    std::shared_ptr<SpellingRoom> _room;
    SpellingEnding _ending;
    bool _hasRank = false;
    bool _victory = false;
    QString _title;
    QString _content;
};
