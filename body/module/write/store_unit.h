#pragma once

#include <QCoroTask>
#include <QString>

class AppClock;

// One draft file of the draft store: <store folder>/<relative name>.txt, the text exactly as the
// editor holds it (markup included), UTF-8 without a byte-order mark. A unit can only be made while
// the store has a location. Writes of all units run one after another off the UI thread.
class StoreUnit
{
public:
    const QString &file() const { return _file; }

    // Replaces the file's content with `text` (an empty text is never written). When the file was
    // last written five minutes ago or more, its previous text is first kept beside it as
    // "<name>(yyyy-MM-dd_HH-mm-ss).txt" with the current local time. Failures are logged and raised.
    QCoro::Task<void> store(QString text) const;

protected:
    // Fails with a message when the store has no location.
    StoreUnit(const QString &relativeName, const AppClock *clock);

    const AppClock *_clock;

private:
    QString _file;
};

// A chapter's draft: 《book》/volume/title.txt, each part made safe for a file name.
class ChapterStore : public StoreUnit
{
public:
    ChapterStore(QString bookName, QString volumeName, QString title, const AppClock *clock = nullptr);

    const QString &bookName() const { return _bookName; }
    const QString &volumeName() const { return _volumeName; }
    const QString &title() const { return _title; }

    // The same book and volume under another title (a new file; the old one stays).
    ChapterStore copyWith(const QString &title) const;

private:
    QString _bookName;
    QString _volumeName;
    QString _title;
};

// An outline's draft: 《book》/大纲/title.txt.
class OutlineStore : public StoreUnit
{
public:
    OutlineStore(QString bookName, QString title, const AppClock *clock = nullptr);

    const QString &bookName() const { return _bookName; }
    const QString &title() const { return _title; }

    OutlineStore copyWith(const QString &title) const;

private:
    QString _bookName;
    QString _title;
};
