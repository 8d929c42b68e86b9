#pragma once

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QVariant>

#include <functional>

class QVBoxLayout;
class QVariantAnimation;

// The messages of a room's chat, one row per message made by the row builder. It opens at the
// newest message and follows new ones only while the reader is within 100 pixels of the end.
class ChatList : public QScrollArea
{
    Q_OBJECT

public:
    using RowBuilder = std::function<QWidget *(const QVariant &message, bool isFirst)>;

    static constexpr int followDistance = 100;
    static constexpr int scrollMs = 200;

    ChatList(QList<QVariant> initial, RowBuilder rowBuilder, QWidget *parent = nullptr);

    // Appends messages and builds their rows.
    void addNewDataList(const QList<QVariant> &messages);
    // Removes the last shown message equal to `message` (then the last such earlier message).
    void removeData(const QVariant &message);
    // To the end: animated over 200 ms, or after the next rows are built.
    void scrollToLatest(bool animate);
    // scrollToLatest(false) when the reader is near the end.
    void tryScrollToLatest();

    const QList<QVariant> &shownMessages() const { return _shown; }
    // The distance from the visible part to the end, as of the last scroll.
    int distanceToEnd() const { return _distance; }
    int rowCount() const;
    QWidget *rowAt(int index) const;

private:
    void rebuildRows();
    void appendRows(int from);
    void rowsBuilt();
    void animateToEnd();

    RowBuilder _rowBuilder;
    QList<QVariant> _shown;
    QList<QVariant> _earlier;
    QWidget *_content;
    QVBoxLayout *_earlierRows;
    QVBoxLayout *_shownRows;
    int _distance = 0;
    std::function<void()> _pending;
    QPointer<QVariantAnimation> _animation;
};
