/*
 * Covers the description of document attributes from building to use. A creator turns a chain of
 * add calls into marks, each with its own bit; marks validate values and wrap them into
 * attributes; a record writes its attributes into an ordered row map; and DocSync registers a list
 * of marks under a document type. The tests share one list of eight marks and refer to it by index
 * or bit, so its order is part of what they check. Refusals are compared by their exact text, so a
 * change of wording in the code must be made here too.
 */
#include "entity/po/file_value.h"
#include "entity/sync/codec/string_codec.h"
#include "entity/sync/document/attr_mark_creator.h"
#include "entity/sync/document/doc_sync.h"
#include "entity/sync/document/document_attr.h"
#include "entity/sync/document/document_special_client.h"
#include "entity/sync/document/emergency_level.h"
#include "entity/sync/error/doc_sync_exception.h"
#include "entity/sync/error/validate_exception.h"

#include <gtest/gtest.h>

namespace {

class TestFileMark : public FileAttrMark
{
public:
    static std::shared_ptr<TestFileMark> create()
    {
        // The object must be owned by a shared_ptr from the start, because documentAttr calls
        // shared_from_this, which throws when there is no owner.
        return std::shared_ptr<TestFileMark>(new TestFileMark());
    }
    std::shared_ptr<DocumentAttr> documentAttr(const QVariant &value) const override
    {
        return std::make_shared<DocumentAttr>(shared_from_this(), value);
    }
};

// Answers true from intoMap and then rewrites another column in its after-step.
class UppercaseAfter : public StringDocumentAttr
{
public:
    using StringDocumentAttr::StringDocumentAttr;
    // The base class still writes this attribute's own column. Its return value is dropped, since
    // true is what requests the later afterIntoMap call.
    bool intoMap(ColumnMap &map) const override
    {
        StringDocumentAttr::intoMap(map);
        return true;
    }
    void afterIntoMap(const DocumentSpecialClient &, ColumnMap &map) const override
    {
        // Reads a column that belongs to another attribute, so it gives the right result only once
        // that attribute has been written to the map.
        map.insert(QStringLiteral("title"), map.value(QStringLiteral("title")).toString().toUpper());
    }
};

// Position i gets bit 1 << i, so the order below fixes both the indexes and the masks used in the
// tests: bookId is 0 with mask 1, title is 1 with mask 2, icon is 2 with mask 4, up to trashedAt
// at 7 with mask 128. New marks belong at the end. Each call builds fresh marks, as a mark cannot
// be configured twice.
QList<AttrMarkPtr> sampleMarks(int type)
{
    return AttrMarkCreator::newCreator(type)
        .addDocumentIdAttr(QStringLiteral("bookId"))
        .addStringAttr(
            QStringLiteral("title"), {.maxLength = 40, .minLength = 1, .userResolveConflict = true})
        .addStringAttr(QStringLiteral("icon"))
        .addIntAttr(QStringLiteral("inputCursor"), {.defaultValue = -1, .min = -1})
        .addFileAttr(QStringLiteral("history"), TestFileMark::create(), {.diffTransfer = true})
        .addCreatedAtAttr()
        .addUpdatedAtAttr()
        .addTrashedAtAttr()
        .marks();
}

// Turns validation into a text that a table can compare: "ok" or the message of the refusal. An
// exception of another kind is not caught and fails the test.
QString refusal(const AttrMarkPtr &mark, const QVariant &value)
{
    try {
        mark->validate(value);
    } catch (const ValidateException &e) {
        return e.message();
    }
    return QStringLiteral("ok");
}

} // namespace

TEST(AttrMarkTest, BuilderGivesPositionsBitsAndFlags)
{
    const auto marks = sampleMarks(14);
    ASSERT_EQ(marks.size(), 8);
    for (int i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i]->mask(), qint64(1) << i);
        EXPECT_EQ(marks[i]->type(), 14);
    }
    EXPECT_TRUE(marks[0]->mappingCid());
    EXPECT_EQ(marks[0]->defaultValue(), QVariant(QString()));
    // Compares addresses, so the mark must refer to the shared codec object itself and not to an
    // equal one. The cast is unchecked and relies on marks 0 and 1 being string marks.
    EXPECT_EQ(&std::static_pointer_cast<StringAttrMark>(marks[0])->stringCodec(), &asciiCodec());
    EXPECT_EQ(&std::static_pointer_cast<StringAttrMark>(marks[1])->stringCodec(), &utf16LeCodec());
    EXPECT_TRUE(marks[1]->userResolveConflict());
    EXPECT_FALSE(marks[1]->hasDefaultValue());
    EXPECT_TRUE(marks[4]->diffTransfer());
    EXPECT_TRUE(marks[4]->validates().isEmpty());
    EXPECT_EQ(marks[5]->key(), QStringLiteral("createdAt"));
    EXPECT_EQ(marks[5]->defaultValue().toLongLong(), 1);
    // Mark 2 has the mask 0b100. In both hasConflict calls below its bit is in the first argument,
    // but only the first call has it in the second argument too, giving true and then false.
    EXPECT_TRUE(marks[2]->has(0b100));
    EXPECT_FALSE(marks[2]->has(0b011));
    EXPECT_TRUE(marks[2]->hasConflict(0b110, 0b100));
    EXPECT_FALSE(marks[2]->hasConflict(0b110, 0b010));
}

TEST(AttrMarkTest, ValidatorMessages)
{
    const auto marks = sampleMarks(14);
    const auto &bookId = marks[0];
    const auto &title = marks[1];
    const auto &icon = marks[2];
    const auto &cursor = marks[3];
    const auto &history = marks[4];
    const auto &createdAt = marks[5];
    const auto &updatedAt = marks[6];
    const auto &trashedAt = marks[7];
    struct Case
    {
        AttrMarkPtr mark;
        QVariant value;
        QString expected;
    };
    // Both length limits are inclusive, so 40 characters pass and 41 do not. A null QString still
    // counts as a text of length 0 and breaks the length rule, while an empty QVariant is refused
    // as Null. The document id accepts whole numbers from 0 in either integer width but no text,
    // even though its mark carries a string codec. Only createdAt refuses 0; the other two times
    // accept it.
    const Case cases[] = {
        {title, QString(40, QLatin1Char('a')), "ok"},
        {title, QStringLiteral("a"), "ok"},
        {title, QString(41, QLatin1Char('a')), "文档14的属性\"title\"长度不正确[1,40]"},
        {title, QString(), "文档14的属性\"title\"长度不正确[1,40]"},
        {title, QString(""), "文档14的属性\"title\"长度不正确[1,40]"},
        {title, 5, "文档14的属性\"title\"只能为String"},
        {title, QVariant(), "文档14的属性\"title\"不能为Null"},
        {icon, QString(5000, QLatin1Char('x')), "ok"},
        {icon, QString(""), "ok"},
        {cursor, -1, "ok"},
        {cursor, -2, "文档14的属性\"inputCursor\"不能小于-1"},
        {cursor, QStringLiteral("1"), "文档14的属性\"inputCursor\"只能为int"},
        {createdAt, 0, "文档14的属性\"createdAt\"不能小于1"},
        {updatedAt, 0, "ok"},
        {trashedAt, 0, "ok"},
        {bookId, 0, "ok"},
        {bookId, qint64(9), "ok"},
        {bookId, -1, "文档14的属性\"bookId\"必须是文档ID"},
        {bookId, QStringLiteral("abc"), "文档14的属性\"bookId\"必须是文档ID"},
        {bookId, QVariant(), "文档14的属性\"bookId\"不能为Null"},
        {history, QVariant::fromValue(FileValue {QStringLiteral("/x")}), "ok"},
        {history, QStringLiteral("/x"), "文档14的属性\"history\"只能为File"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(refusal(c.mark, c.value), c.expected) << c.mark->key().toStdString();
}

TEST(AttrMarkTest, LengthWithoutUpperBoundPrintsNull)
{
    // With only a lower limit set, the missing upper one is printed as "null" in the range and
    // does not limit the length.
    auto mark
        = AttrMarkCreator::newCreator(16).addStringAttr(QStringLiteral("icon"), {.minLength = 3}).marks()[0];
    EXPECT_EQ(refusal(mark, QStringLiteral("ab")), QStringLiteral("文档16的属性\"icon\"长度不正确[3,null]"));
}

TEST(AttrMarkTest, ConfiguringAMarkTwiceFails)
{
    auto shared = StringAttrMark::create();
    // The creator is gone after this line, but the shared mark keeps its settings. Using it again
    // would overwrite them for the first type, so the second creator has to refuse it.
    AttrMarkCreator::newCreator(1).addStringAttr(QStringLiteral("a"), {.stringAttrMark = shared});
    EXPECT_THROW(
        AttrMarkCreator::newCreator(2).addStringAttr(QStringLiteral("b"), {.stringAttrMark = shared}),
        AppException);
}

TEST(AttrMarkTest, EqualityIsKindAndMaskAcrossTypes)
{
    const auto a = sampleMarks(14);
    const auto b = sampleMarks(15);
    EXPECT_TRUE(*a[1] == *b[1]);
    EXPECT_FALSE(*a[1] == *a[2]);
    // The second mark here has mask 2 like title but is of the integer kind, which shows that an
    // equal mask alone does not make two marks equal.
    auto intAtOne
        = AttrMarkCreator::newCreator(3).addIntAttr(QStringLiteral("x")).addIntAttr(QStringLiteral("y"));
    EXPECT_FALSE(*intAtOne.marks()[1] == *a[1]);
    EXPECT_EQ(a[1]->toString(), QStringLiteral("title"));
}

TEST(AttrMarkTest, SaveBuildsTheRowMapWithAfterSteps)
{
    const auto marks = sampleMarks(14);
    DocumentSpecialClient record;
    record.id = 77;
    // The icon attribute comes before title on purpose. If its after-step ran straight after its
    // own column, title would not be in the map yet and would later be written as "abc". The
    // result "ABC" shows that after-steps wait until all attributes are written.
    record.attrs = {std::make_shared<UppercaseAfter>(marks[2], QStringLiteral("i")),
        marks[1]->documentAttr(QStringLiteral("abc")), marks[3]->documentAttr(5)};
    const ColumnMap map = record.save();
    // The id comes first, then the columns in attribute order. Rewriting title in the after-step
    // does not move it.
    EXPECT_EQ(map.keys(), (QStringList {"id", "icon", "title", "inputCursor"}));
    EXPECT_EQ(map.value(QStringLiteral("id")).toLongLong(), 77);
    EXPECT_EQ(map.value(QStringLiteral("title")).toString(), QStringLiteral("ABC"));
    EXPECT_EQ(map.value(QStringLiteral("inputCursor")).toInt(), 5);
}

TEST(AttrMarkTest, RowMapKeepsKeyOrderThroughReplaceAndRemove)
{
    // Replacing title keeps its place, removing an absent key changes nothing, and a key that was
    // removed and inserted again goes to the end: id, title, sort becomes title, sort, id.
    ColumnMap map {{"id", 1}, {"title", QStringLiteral("甲")}, {"sort", 100}};
    map.insert(QStringLiteral("title"), QStringLiteral("乙"));
    map.remove(QStringLiteral("id"));
    map.remove(QStringLiteral("missing"));
    map.insert(QStringLiteral("id"), 2);
    EXPECT_EQ(map.keys(), (QStringList {"title", "sort", "id"}));
    EXPECT_EQ(map.value(QStringLiteral("title")).toString(), QStringLiteral("乙"));
    EXPECT_EQ(map.valueAt(2).toLongLong(), 2);
    EXPECT_FALSE(map.value(QStringLiteral("missing")).isValid());
    EXPECT_TRUE(map == (ColumnMap {{"title", QStringLiteral("乙")}, {"sort", 100}, {"id", 2}}));
    EXPECT_FALSE(map == (ColumnMap {{"title", QStringLiteral("乙")}, {"sort", 101}, {"id", 2}}));
    // Same keys and values in another order are not equal, so order counts as content of the map.
    EXPECT_FALSE(map == (ColumnMap {{"sort", 100}, {"title", QStringLiteral("乙")}, {"id", 2}}));
}

TEST(AttrMarkTest, ValueTextFormCutsLongTexts)
{
    const auto marks = sampleMarks(14);
    auto attr = marks[2]->documentAttr(QString(150, QLatin1Char('z')));
    // The cut is at 100 characters and leaves no mark such as dots, so the text does not show that
    // 50 more were there.
    EXPECT_EQ(attr->toString(),
        QStringLiteral("DocumentAttr{mark: icon, value: ") + QString(100, QLatin1Char('z'))
            + QLatin1Char('}'));
}

TEST(DocSyncRegistryTest, RegistrationRefusals)
{
    DocSync sync;
    // Returns the refusal as text, or "ok" when the type was accepted. An accepted call changes
    // sync, so the order of the checks below matters.
    auto message = [&sync](const DocumentRegisterPtr &r) {
        try {
            sync.registerType(r);
        } catch (const AppException &e) {
            return e.message();
        }
        return QStringLiteral("ok");
    };
    EXPECT_EQ(message(std::make_shared<DocumentRegister>(0, 1, sampleMarks(0))),
        QStringLiteral("documentType必须大于0"));
    EXPECT_EQ(message(std::make_shared<DocumentRegister>(5, 1, QList<AttrMarkPtr> {})),
        QStringLiteral("attrMarks不能为空"));
    EXPECT_EQ(message(std::make_shared<DocumentRegister>(14, 4, sampleMarks(14))), QStringLiteral("ok"));
    // The marks are new, so it is the type number 14 that is refused. The first registration stays
    // in force and answers the lookups below.
    EXPECT_EQ(
        message(std::make_shared<DocumentRegister>(14, 4, sampleMarks(14))), QStringLiteral("type已经存在"));
    EXPECT_EQ(sync.getDocumentLevel(14), 4);
    EXPECT_EQ(sync.getAllDocumentAttrMarks(14).size(), 8);
    // The second argument is the mask and not the position: 2 finds title, which stands at index
    // 1.
    EXPECT_EQ(sync.getDocumentAttrMark(14, 2)->key(), QStringLiteral("title"));
    EXPECT_EQ(sync.getDocumentAttrMarkMap(14).keys(), (QList<qint64> {1, 2, 4, 8, 16, 32, 64, 128}));
    // Marks that are equal across document types must also hash alike, or lookups in a hash would
    // miss them.
    EXPECT_EQ(qHash(*sync.getDocumentAttrMark(14, 4)), qHash(*sampleMarks(15)[2]));
    try {
        sync.getDocumentLevel(99);
        // Reached only if nothing was thrown; without it, a lookup that wrongly succeeds would
        // pass unnoticed.
        FAIL();
    } catch (const DocSyncException &e) {
        EXPECT_EQ(e.error(), 1102);
        EXPECT_EQ(e.message(), QStringLiteral("不存在的文档类型 type:99"));
    }
}

TEST(DocSyncRegistryTest, KeepLatestNeedsExactlyOneUpdatedAt)
{
    EXPECT_NO_THROW(DocumentRegister(14, 4, sampleMarks(14), true));
    EXPECT_EQ(
        DocumentRegister(14, 4, sampleMarks(14), true).keepLatestMark()->key(), QStringLiteral("updatedAt"));
    // The list does contain an updatedAt mark, but it is offered only when the last argument asks
    // for keeping the latest.
    EXPECT_EQ(DocumentRegister(14, 4, sampleMarks(14), false).keepLatestMark(), nullptr);
    auto noUpdated = AttrMarkCreator::newCreator(15).addIntAttr(QStringLiteral("sort")).marks();
    try {
        // The check happens while the object is constructed, so a wrong list is refused before it
        // can be registered. No updatedAt mark and two of them are separate errors with their own
        // messages.
        DocumentRegister(15, 5, noUpdated, true);
        FAIL();
    } catch (const AppException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("conflictKeepLatest需要添加修改时间类型属性"));
    }
    auto twice = AttrMarkCreator::newCreator(15).addUpdatedAtAttr().addUpdatedAtAttr().marks();
    try {
        DocumentRegister(15, 5, twice, true);
        FAIL();
    } catch (const AppException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("修改时间类型属性只能存在一个"));
    }
}

TEST(EmergencyLevelTest, DelaysAndNames)
{
    // Delays are in milliseconds. Three levels share the delay 0, ignore among them, so the delay
    // alone cannot tell whether to act at once or not at all.
    const std::tuple<EmergencyLevel, std::int64_t, const char *> table[] = {
        {EmergencyLevel::ignore, 0, "EmergencyLevel.ignore"},
        {EmergencyLevel::_immediate, 0, "EmergencyLevel._immediate"},
        {EmergencyLevel::_immediateCheckout, 0, "EmergencyLevel._immediateCheckout"},
        {EmergencyLevel::fate, 1000, "EmergencyLevel.fate"},
        {EmergencyLevel::important, 2000, "EmergencyLevel.important"},
        {EmergencyLevel::normal, 6000, "EmergencyLevel.normal"},
        {EmergencyLevel::trivial, 15000, "EmergencyLevel.trivial"},
        {EmergencyLevel::writer, 64000, "EmergencyLevel.writer"},
    };
    for (const auto &[level, delay, name] : table) {
        EXPECT_EQ(emergencyDelayMs(level), delay);
        EXPECT_EQ(toString(level), QString::fromLatin1(name));
    }
    // The trailing underscore is there because delete is a C++ keyword, and it is left out of the
    // text. The leading one of _immediate is kept.
    EXPECT_EQ(toString(DocumentStatus::delete_), QStringLiteral("DocumentStatus.delete"));
}
