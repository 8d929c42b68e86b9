#pragma once

#include "entity/sync/document/validate.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

class DocumentAttr;
class StringCodec;

// The schema of one attribute of a document type: its key (the entity column), its bit in the
// change and conflict masks, its default, how it travels and how it is checked. Type, mask and key
// are set once, when the mark is added to a type.
class AttrMark : public std::enable_shared_from_this<AttrMark>
{
public:
    enum class Kind { Int, String, DocumentId, File };

    virtual ~AttrMark() = default;
    AttrMark(const AttrMark &) = delete;
    AttrMark &operator=(const AttrMark &) = delete;

    virtual Kind kind() const = 0;
    // The value kind named in refusals: "String", "int" or "File".
    virtual QString kindName() const = 0;
    // The attribute value object of this mark's kind holding `value`.
    virtual std::shared_ptr<DocumentAttr> documentAttr(const QVariant &value) const = 0;
    // Raises ValidateException with the refusal text when the value does not pass.
    virtual void validate(const QVariant &value) const;

    bool isConfigured() const { return _configured; }
    // Fills type, mask and key; a second call fails.
    void configure(int type, int position, const QString &key);

    int type() const { return _type; }
    qint64 mask() const { return _mask; }
    const QString &key() const { return _key; }
    const QVariant &defaultValue() const { return _defaultValue; }
    bool hasDefaultValue() const { return _defaultValue.isValid(); }
    bool mappingCid() const { return _mappingCid; }
    bool diffTransfer() const { return _diffTransfer; }
    bool userResolveConflict() const { return _userResolveConflict; }
    // A document id naming the document this one belongs to (a chapter's book and volume): it is
    // deleted with that document, so a local change may only name one that still exists.
    bool isOwnerId() const { return _ownerId; }
    const QList<std::shared_ptr<const Validate>> &validates() const { return _validates; }

    void setDefaultValue(const QVariant &value) { _defaultValue = value; }
    void addValidate(std::shared_ptr<const Validate> validate) { _validates.append(std::move(validate)); }
    void enableDiffTransfer() { _diffTransfer = true; }
    void enableConflictResolve() { _userResolveConflict = true; }
    void enableMappingCid() { _mappingCid = true; }
    void enableOwnerId() { _ownerId = true; }

    bool has(qint64 mask) const { return (mask & _mask) != 0; }
    bool hasConflict(qint64 localChange, qint64 remoteChange) const
    {
        return has(localChange) && has(remoteChange);
    }

    QString toString() const { return _key; }
    bool operator==(const AttrMark &other) const { return kind() == other.kind() && _mask == other._mask; }

    // The refusal texts shared by every kind.
    QString nullMessage() const;
    QString kindMessage() const;

protected:
    AttrMark() = default;
    virtual bool acceptsKind(const QVariant &value) const = 0;

private:
    bool _configured = false;
    int _type = 0;
    qint64 _mask = 0;
    QString _key;
    QVariant _defaultValue;
    bool _mappingCid = false;
    bool _diffTransfer = false;
    bool _userResolveConflict = false;
    bool _ownerId = false;
    QList<std::shared_ptr<const Validate>> _validates;
};

using AttrMarkPtr = std::shared_ptr<AttrMark>;

inline size_t qHash(const AttrMark &mark, size_t seed = 0) noexcept
{
    return ::qHash(mark.mask(), seed);
}

// True for the integer variants that attribute values use (bool is not an integer here).
bool isIntegerValue(const QVariant &value);
// No value at all; a null QString is the empty text, not an empty value.
bool isEmptyValue(const QVariant &value);

class IntAttrMark : public AttrMark
{
public:
    static std::shared_ptr<IntAttrMark> create() { return std::shared_ptr<IntAttrMark>(new IntAttrMark()); }
    Kind kind() const override { return Kind::Int; }
    QString kindName() const override { return QStringLiteral("int"); }
    std::shared_ptr<DocumentAttr> documentAttr(const QVariant &value) const override;

protected:
    IntAttrMark() = default;
    bool acceptsKind(const QVariant &value) const override { return isIntegerValue(value); }
};

class StringAttrMark : public AttrMark
{
public:
    static std::shared_ptr<StringAttrMark> create()
    {
        return std::shared_ptr<StringAttrMark>(new StringAttrMark());
    }
    Kind kind() const override { return Kind::String; }
    QString kindName() const override { return QStringLiteral("String"); }
    std::shared_ptr<DocumentAttr> documentAttr(const QVariant &value) const override;

    // The codec of the value in change files and snapshots (UTF-16LE unless set).
    const StringCodec &stringCodec() const { return *_codec; }
    void setStringCodec(const StringCodec &codec) { _codec = &codec; }

protected:
    StringAttrMark();
    bool acceptsKind(const QVariant &value) const override { return value.typeId() == QMetaType::QString; }

private:
    const StringCodec *_codec;
};

// The id of another document: locally an integer of 0 or more, in packages and snapshots that
// document's cid in ASCII (empty = 0).
class DocumentIdAttrMark : public StringAttrMark
{
public:
    static std::shared_ptr<DocumentIdAttrMark> create()
    {
        return std::shared_ptr<DocumentIdAttrMark>(new DocumentIdAttrMark());
    }
    Kind kind() const override { return Kind::DocumentId; }
    std::shared_ptr<DocumentAttr> documentAttr(const QVariant &value) const override;
    void validate(const QVariant &value) const override;

protected:
    DocumentIdAttrMark();
    bool acceptsKind(const QVariant &value) const override { return isIntegerValue(value); }
};

// A file-valued attribute; the concrete kind decides how the file reaches the entity row.
class FileAttrMark : public AttrMark
{
public:
    Kind kind() const override { return Kind::File; }
    QString kindName() const override { return QStringLiteral("File"); }

protected:
    FileAttrMark() = default;
    bool acceptsKind(const QVariant &value) const override;
};

// The codec of the attribute's texts in packages and snapshots (UTF-16LE for a mark without one).
const StringCodec &stringCodecOf(const AttrMark &mark);
