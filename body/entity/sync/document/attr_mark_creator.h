#pragma once

#include "entity/sync/document/attr_mark.h"

#include <QList>
#include <QVariant>

#include <optional>

class StringCodec;
class FileAttrMark;

// Named options of the builder's add methods.
struct StringAttrOptions
{
    const StringCodec *codec = nullptr; // UTF-16LE when none
    QVariant defaultValue {};
    bool diffTransfer = false;
    std::optional<int> maxLength {};
    int minLength = 0;
    std::shared_ptr<StringAttrMark> stringAttrMark {}; // a text mark of a derived kind to configure
    bool userResolveConflict = false;
};
struct IntAttrOptions
{
    QVariant defaultValue {};
    qint64 min = 0;
    bool userResolveConflict = false;
};
struct DocumentIdAttrOptions
{
    bool owner = false; // the id names the document this one belongs to and goes with
};
struct FileAttrOptions
{
    QVariant defaultValue {};
    bool diffTransfer = false;
    bool userResolveConflict = false;
};

// Builds the ordered mark list of one document type; each mark's bit is its position.
class AttrMarkCreator
{
public:
    using StringOptions = StringAttrOptions;
    using IntOptions = IntAttrOptions;
    using FileOptions = FileAttrOptions;
    using DocumentIdOptions = DocumentIdAttrOptions;

    static AttrMarkCreator newCreator(int type) { return AttrMarkCreator(type); }

    AttrMarkCreator &addStringAttr(const QString &key, const StringOptions &options = {});
    AttrMarkCreator &addIntAttr(const QString &key, const IntOptions &options = {});
    AttrMarkCreator &addFileAttr(
        const QString &key, std::shared_ptr<FileAttrMark> mark, const FileOptions &options = {});
    AttrMarkCreator &addDocumentIdAttr(const QString &key, const DocumentIdOptions &options = {});
    AttrMarkCreator &addCreatedAtAttr();
    AttrMarkCreator &addUpdatedAtAttr(bool userResolveConflict = false);
    AttrMarkCreator &addTrashedAtAttr();

    int type() const { return _type; }
    const QList<AttrMarkPtr> &marks() const { return _marks; }

private:
    explicit AttrMarkCreator(int type)
        : _type(type)
    { }
    void append(const AttrMarkPtr &mark, const QString &key);

    int _type;
    QList<AttrMarkPtr> _marks;
};
