#pragma once

#include "page/base_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>

// Lays out every chapter of a book at once ("全书排版").
class BookComposingModel : public BaseModel
{
    Q_OBJECT

public:
    using BaseModel::BaseModel;

    // Behind the view model's waiting dialog. blankLines: 1 puts one blank line between paragraphs,
    // -1 keeps the author's. True when the layout ran, changed chapters or not; false after a
    // failure message.
    QCoro::Task<bool> composing(std::int64_t bookId, bool indent, bool removeSpaces, int blankLines);

    // The layout itself: the book's live chapters are read and laid out off the UI thread, and the
    // ones whose text changed are stored in one change, their remembered caret dropped. Answers how
    // many chapters changed.
    static QCoro::Task<int> composeBook(std::int64_t bookId, bool indent, bool removeSpaces, int blankLines);

    // A chapter whose layout differs from its text, with the record's change counter it was read at.
    struct LaidOut
    {
        std::int64_t id = 0;
        std::int64_t changed = 0;
        QString text;
    };
    // Reads the book's live chapters from the database file on a connection of its own and lays
    // them out; any thread.
    static QList<LaidOut> layOut(
        const QString &path, std::int64_t bookId, bool indent, bool removeSpaces, int blankLines);
    // Stores the layouts in one change; a chapter saved since it was read is skipped. Answers how
    // many were stored.
    static QCoro::Task<int> storeLaidOut(QList<LaidOut> chapters);
};
