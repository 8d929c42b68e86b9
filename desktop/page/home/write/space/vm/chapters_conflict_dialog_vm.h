#pragma once

#include "entity/po/book_chapter_po.h"
#include "entity/sync/document/document_special_client.h"
#include "module/sync/manager/unwatch.h"
#include "page/base_view_model.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <optional>

// Both versions of a chapter edited on two devices: this device's row and the other side's values
// the sync engine keeps beside it, followed while the chapter's document changes. Keeping one
// version writes the other into the chapter's history first, then settles the conflict, so neither
// text is ever only in memory. A chapter or a conflict that is gone closes the dialog.
class ChaptersConflictDialogVm : public SimpleViewModel
{
    Q_OBJECT

public:
    explicit ChaptersConflictDialogVm(std::int64_t chapterId, QObject *parent = nullptr);

    void initState() override;
    void refresh() override;
    void dispose() override;

    // Keeps one version behind the waiting dialog; on success the dialog closes with true. False
    // when nothing is loaded yet or the settling failed (shown as a failure toast).
    QCoro::Task<bool> resolveConflict(bool keepLocal);

    std::int64_t chapterId() const { return _chapterId; }
    bool loaded() const { return _row.has_value() && _other.has_value(); }
    const QString &cloudTitle() const { return _cloudTitle; }
    const QString &localTitle() const { return _localTitle; }
    const QString &cloudContent() const { return _cloudContent; }
    const QString &localContent() const { return _localContent; }
    const QString &localTime() const { return _localTime; }
    const QString &cloudTime() const { return _cloudTime; }

    // Writes the discarded version into the history the chapter keeps afterwards, then settles the
    // conflict; answers the chapter's record. Runs on values only.
    static QCoro::Task<DocumentSpecialClient> settle(
        DocumentSpecialClient other, bool keepLocal, QString localContent, QString cloudContent);

signals:
    void refreshed();

private:
    QCoro::Task<> load();

    std::int64_t _chapterId;
    QString _cloudTitle;
    QString _localTitle;
    QString _cloudContent;
    QString _localContent;
    QString _localTime;
    QString _cloudTime;
    std::optional<BookChapterPo> _row;
    std::optional<DocumentSpecialClient> _other;
    Unwatch _unwatch;
    int _generation = 0;
    bool _resolving = false;
};
