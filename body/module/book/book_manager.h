#pragma once

#include "entity/sync/document/document_special_client.h"
#include "module/book/base_manager.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>

class AppClock;

// What the writing page shows of a book: its quick-input phrases as stored, its fee and the sum of
// its live chapters' stored word counts.
struct BookFigures
{
    QString quickInput;
    std::int64_t fee = 0;
    std::int64_t words = 0;
};

// Reads and changes books. A new book syncs at `important`, every other change at the default
// level. Holds no state.
class BookManager : public BaseManager
{
public:
    explicit BookManager(const AppClock *clock = nullptr);

    // A new book on the shelf after its last item; no volume or chapter comes with it.
    QCoro::Task<DocumentSpecialClient> create(QString name, FileValue cover, QString intro);
    // Writes the given ones of name, cover and intro; nothing when none is given or the book has
    // no document.
    QCoro::Task<> modifyInfo(std::int64_t bookId, std::optional<QString> name, std::optional<FileValue> cover,
        std::optional<QString> intro);
    QCoro::Task<> modifyFee(std::int64_t bookId, std::int64_t fee);
    std::int64_t getFee(std::int64_t bookId) const;
    QStringList getQuickInputs(std::int64_t bookId) const;
    // The stored text split at every ";" (none or empty gives no phrase).
    static QStringList parseQuickInputs(const std::optional<QString> &stored);
    QCoro::Task<> modifyQuickInput(std::int64_t bookId, QStringList phrases);
    std::optional<std::pair<QString, std::int64_t>> getBookQuickInputFee(std::int64_t bookId) const;
    std::optional<BookPo> getBook(std::int64_t bookId) const;
    std::optional<BookInfoVo> getBookInfo(std::int64_t bookId) const;
    BookStatVo getBookStatVo(std::int64_t bookId) const;
    // The same figures read in one snapshot on the contents pool; none for a book not live.
    QCoro::Task<std::optional<BookFigures>> readBookFigures(std::int64_t bookId) const;
    // The trash with days left and word totals; expired books are deleted for good first.
    QCoro::Task<QList<BookTrashVo>> getBookTrashVos();
    QCoro::Task<> trash(QList<std::int64_t> bookIds);
    // Back onto the shelf (or its group) after the last item there.
    QCoro::Task<> recover(std::int64_t bookId);
    // Deletes the books for good with their volumes, chapters, outlines and elements.
    QCoro::Task<> remove(QList<std::int64_t> bookIds);
    // Into the group (0 = the shelf) after its last item, in the order given.
    QCoro::Task<> moveToGroup(QList<std::int64_t> bookIds, std::int64_t groupId);
    // Moves every book of a dissolved group, trashed ones included, onto the shelf.
    QCoro::Task<> onGroupDissolve(std::int64_t groupId);
    QCoro::Task<> modifySort(QList<std::int64_t> bookIds, QList<std::int64_t> sorts);
    QCoro::Task<> modifyLastWriteChapter(std::int64_t bookId, std::int64_t chapterId);

private:
    const AppClock *_clock;
};

// The process-wide book manager (system clock).
BookManager &bookManager();
