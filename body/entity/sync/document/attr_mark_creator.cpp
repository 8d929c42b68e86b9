/*
 * Assembles the marks of one document type through chained add calls. Each call creates or takes a
 * mark, gives it the type, the next free bit and the key, and applies its options. The three
 * timestamp helpers are integer attributes with fixed keys and defaults.
 */
#include "entity/sync/document/attr_mark_creator.h"

#include "entity/sync/codec/string_codec.h"

void AttrMarkCreator::append(const AttrMarkPtr &mark, const QString &key)
{
    // The list size before appending is the bit position, so the first three marks get masks 1, 2
    // and 4. The order of the add calls therefore fixes the masks: inserting an attribute in the
    // middle shifts all later ones. Configuring first also keeps a mark that is refused out of the
    // list.
    mark->configure(_type, int(_marks.size()), key);
    _marks.append(mark);
}

AttrMarkCreator &AttrMarkCreator::addStringAttr(const QString &key, const StringOptions &options)
{
    // A mark passed in is used itself, not copied, so it can serve one attribute only: configuring
    // it again throws.
    std::shared_ptr<StringAttrMark> mark
        = options.stringAttrMark ? options.stringAttrMark : StringAttrMark::create();
    append(mark, key);
    // Overrides the codec a passed mark already had, even when the options name none.
    mark->setStringCodec(options.codec ? *options.codec : utf16LeCodec());
    // An invalid variant means no default was given and leaves the mark's own in place.
    if (options.defaultValue.isValid())
        mark->setDefaultValue(options.defaultValue);
    if (options.diffTransfer)
        mark->enableDiffTransfer();
    if (options.userResolveConflict)
        mark->enableConflictResolve();
    // Appended last, so validators already on a passed mark run before the length check.
    mark->addValidate(std::make_shared<LengthValidator>(options.minLength, options.maxLength));
    return *this;
}

AttrMarkCreator &AttrMarkCreator::addIntAttr(const QString &key, const IntOptions &options)
{
    auto mark = IntAttrMark::create();
    append(mark, key);
    if (options.defaultValue.isValid())
        mark->setDefaultValue(options.defaultValue);
    if (options.userResolveConflict)
        mark->enableConflictResolve();
    mark->addValidate(std::make_shared<MinValidator>(options.min));
    return *this;
}

AttrMarkCreator &AttrMarkCreator::addFileAttr(
    const QString &key, std::shared_ptr<FileAttrMark> mark, const FileOptions &options)
{
    // No validator is added for files; any that are wanted must be put on the mark itself.
    append(mark, key);
    if (options.defaultValue.isValid())
        mark->setDefaultValue(options.defaultValue);
    if (options.diffTransfer)
        mark->enableDiffTransfer();
    if (options.userResolveConflict)
        mark->enableConflictResolve();
    return *this;
}

AttrMarkCreator &AttrMarkCreator::addDocumentIdAttr(const QString &key, const DocumentIdOptions &options)
{
    // The codec, default and cid mapping come from the mark's constructor, which leaves ownership
    // as the one option.
    auto mark = DocumentIdAttrMark::create();
    if (options.owner)
        mark->enableOwnerId();
    append(mark, key);
    return *this;
}

AttrMarkCreator &AttrMarkCreator::addCreatedAtAttr()
{
    // The default equals the minimum of 1, whereas the other two timestamps start at 0 and allow
    // it.
    return addIntAttr(
        QStringLiteral("createdAt"), {.defaultValue = QVariant::fromValue<qint64>(1), .min = 1});
}

AttrMarkCreator &AttrMarkCreator::addUpdatedAtAttr(bool userResolveConflict)
{
    return addIntAttr(QStringLiteral("updatedAt"),
        {.defaultValue = QVariant::fromValue<qint64>(0),
            .min = 0,
            .userResolveConflict = userResolveConflict});
}

AttrMarkCreator &AttrMarkCreator::addTrashedAtAttr()
{
    return addIntAttr(
        QStringLiteral("trashedAt"), {.defaultValue = QVariant::fromValue<qint64>(0), .min = 0});
}
