#pragma once

#include <QString>
#include <QStringList>

class SqliteDatabase;

// The tables, columns and indexes of the writer database at its current version.
class WriterSchema
{
public:
    static constexpr int version = 13;

    // The statements that make a fresh file, in order.
    static const QStringList &createStatements();
    static const QStringList &tables();
    static const QStringList &indexes();
    // The columns of a table in their fresh-file order; empty for an unknown table.
    static QStringList columnsOf(const QString &table);
    // Fails with a clear message unless the table is known and every column belongs to it.
    static void checkColumns(const QString &table, const QStringList &columns);
    static void checkTable(const QString &table);
    // The identifier between double quotes, for names that are SQL keywords ("group").
    static QString quote(const QString &identifier);

    static const QString uniqueCidIndex;
    static const QString uniqueCidIndexStatement;
    // Covers the contents query (a book's live chapters by sort and creation), so that listing the
    // rows does not walk every chapter's text, which is stored before the listed columns.
    static const QString contentsIndex;
    static const QString contentsIndexStatement;
    // The chapters by book, volume, trash and sort (trashed ones too): a volume's live chapters are
    // one range of it in (sort, id) order, so that a page of the search reads that range and stops at
    // its limit instead of filtering and sorting the whole volume.
    static const QString volumeOrderIndex;
    static const QString volumeOrderIndexStatement;
};
