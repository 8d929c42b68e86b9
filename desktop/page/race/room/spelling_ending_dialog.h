#pragma once

#include "module/spelling/spelling_rank.h"
#include "widget/dialog/standard_dialog.h"

#include <memory>

class SpellingRoom;
class QLabel;

// The battle report of a race: the target and the time it took, then every player's place, words,
// progress and stones in the server's order; "继续下一轮" leads back into the room, "退出房间" out.
class SpellingEndingDialog : public StandardDialog
{
    Q_OBJECT

public:
    static constexpr int size = 389;

    SpellingEndingDialog(
        std::shared_ptr<SpellingRoom> room, SpellingEnding ending, QWidget *parent = nullptr);
    ~SpellingEndingDialog() override;

    const QString &info() const { return _info; }
    // The rows' place labels, names and stone changes, top to bottom.
    QStringList rankTexts() const;
    QStringList nameTexts() const;
    QStringList changeTexts() const;
    QWidget *separator() const { return _separator; }

    // "继续下一轮".
    void onConfirm() override;
    // "退出房间".
    void onCancel() override;

protected:
    QWidget *createBody() override;

private:
    std::shared_ptr<SpellingRoom> _room;
    SpellingEnding _ending;
    QString _info;
    QList<QLabel *> _ranks;
    QList<QLabel *> _names;
    QList<QLabel *> _changes;
    QWidget *_separator = nullptr;
};
