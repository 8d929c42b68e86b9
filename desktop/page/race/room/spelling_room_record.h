#pragma once

#include <QHash>
#include <QWidget>

#include <memory>

class NumberAnimation;
class QLabel;
class QVBoxLayout;
class SpellingRoom;

// The live ranking of a room: one 52-high row per record in rank order, the author's own marked,
// the waived players under "以下选手已弃权". Rebuilt on every record change; a player's word count
// keeps its label across rebuilds and counts up to each new value.
class SpellingRoomRecord : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 52;
    static constexpr int countMs = 5000;

    explicit SpellingRoomRecord(std::shared_ptr<SpellingRoom> room, QWidget *parent = nullptr);
    ~SpellingRoomRecord() override;

    // The rows' rank labels, names and word counts, top to bottom (a separator has none).
    QStringList rankTexts() const;
    QStringList nameTexts() const;
    // The word count a row will show when its count has run, by uid.
    QString wordsTextOf(qint64 uid) const;
    QWidget *separator() const { return _separator; }
    // The players' rows, top to bottom; a tap on one opens its player's card.
    QList<QWidget *> rows() const { return _rowWidgets; }

private:
    void rebuild();

    std::shared_ptr<SpellingRoom> _room;
    QVBoxLayout *_rows = nullptr;
    QWidget *_separator = nullptr;
    QList<QWidget *> _rowWidgets;
    QList<QLabel *> _ranks;
    QList<QLabel *> _names;
    QHash<qint64, NumberAnimation *> _counts;
    QHash<qint64, qint64> _words;
};
