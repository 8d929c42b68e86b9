/*
 * Converts the grouped ids and the two kinds of document write between typed values and task
 * messages. Encoding consumes a batch: its rows are moved into the message, and each entity step
 * becomes an object named after the call of its kind. Reading goes the other way, matching that
 * name against the declared kinds to pick the step's type. Rows are borrowed from the message
 * rather than copied, so a batch that was read must not outlive the parameters it came from.
 */
#include "module/processor/calls/writer_document_type_dao_calls.h"

#include "module/sync/document/document_message.h"
#include "util/message_text.h"

#include <optional>
#include <string>
#include <type_traits>

TaskValue TaskCodec<EntityIdGroups>::encode(const EntityIdGroups &ids)
{
    // Chapter ids 3 and 5 cross as ["Chapter", [3, 5]]; the order of the groups is kept.
    TaskValue groups = TaskValue::array();
    for (const auto &[kind, group] : ids.groups)
        groups.push_back(TaskValue::array({kind.toStdString(), document_message::fromIds(group)}));
    return groups;
}

EntityIdGroups TaskCodec<EntityIdGroups>::read(const TaskParams &params, qsizetype index)
{
    // names() builds a new list on each call, so it is fetched once before the loop.
    const QStringList kinds = WriterDocumentTypeDaoCalls::Kinds::names();
    EntityIdGroups read;
    for (const TaskValue &group : params.list(index)) {
        // The array and size tests come first because indexing a const array past its end is
        // undefined.
        if (!group.is_array() || group.size() != 2 || !message_text::isText(group[0]))
            params.wrongType(index, "依赖查询列表");
        QString kind = message_text::toQString(group[0]);
        // The comparison is case-sensitive: "Chapter" passes, "chapter" is refused.
        if (!kinds.contains(kind))
            params.wrongType(index, "依赖查询列表");
        // A kind that appears twice stays as two groups; nothing is merged here.
        read.groups.append({std::move(kind), document_message::toIds(group[1])});
    }
    return read;
}

namespace {

using TypeDaoCalls = WriterDocumentTypeDaoCalls;
// Gives a reference into the object, or to a shared null when the key is absent, so callers treat
// a missing member and an explicit null alike.
const TaskValue &batchMember(const TaskValue &object, const char *key)
{
    // Static because callers borrow the returned reference beyond this call; a local null would
    // leave them dangling.
    static const TaskValue none;
    const auto found = object.find(key);
    return found == object.end() ? none : *found;
}

TaskValue rowsStep(const char *function, BorrowedValue &&maps, bool firstDownload)
{
    // Built member by member into an object with room for all: a braced list, or an object that
    // grows, would copy the maps with every text in them.
    TaskValue made = TaskValue::object();
    // Three is the number of members set below; raise it with any new member, or the object may
    // grow and copy the rows.
    made.get_ref<TaskValue::object_t &>().reserve(3);
    made["function"] = function;
    made["maps"] = std::move(maps).take();
    made["firstDownload"] = firstDownload;
    return made;
}

template<typename K> TaskValue encodeStep(TypeDaoCalls::AddRows<K> &&step)
{
    // The name comes from the kind's declared call, so a step of Chapter is written as
    // "addChapterList" and readStep can match it against the same constant.
    return rowsStep(K::AddList::name, std::move(step.maps), step.firstDownload);
}

template<typename K> TaskValue encodeStep(TypeDaoCalls::SetRows<K> &&step)
{
    return rowsStep(K::SetList::name, std::move(step.maps), step.firstDownload);
}

template<typename K> TaskValue encodeStep(TypeDaoCalls::DeleteRows<K> &&step)
{
    // Ids are rebuilt as a small list, and the step carries no firstDownload.
    TaskValue made = TaskValue::object();
    made["function"] = K::DelByIdList::name;
    made["ids"] = document_message::fromIds(step.ids);
    return made;
}

template<typename Step> TaskValue encodeSteps(std::vector<Step> &&steps)
{
    TaskValue list = TaskValue::array();
    list.get_ref<TaskValue::array_t &>().reserve(steps.size());
    // The visit picks the encodeStep overload by the alternative held. Each step is moved from, so
    // the vector's steps must not be used afterwards.
    for (Step &step : steps)
        list.push_back(std::visit([](auto &one) { return encodeStep(std::move(one)); }, step));
    return list;
}

// A step's rows, read where they lie: a list, or none for an empty one.
BorrowedValue stepRows(const TaskValue &step)
{
    // A missing "maps" passes as null; an object, text or number is refused.
    const TaskValue &maps = batchMember(step, "maps");
    if (!maps.is_null() && !maps.is_array())
        document_message::refuse("写入步骤");
    return BorrowedValue::in(maps);
}

// The step its function names among the steps a Step may be, of the kinds declared.
template<typename Step, typename... K> Step readStep(TypeDaoCalls::KindList<K...>, const TaskValue &step)
{
    // Must precede get_ref below, which throws when the member is not a string.
    if (!step.is_object() || !batchMember(step, "function").is_string())
        document_message::refuse("写入步骤");
    const std::string &function = batchMember(step, "function").get_ref<const std::string &>();
    const TaskValue &flag = batchMember(step, "firstDownload");
    // Absent, null or non-boolean flags read as false.
    const bool firstDownload = flag.is_boolean() && flag.get<bool>();
    // Stays empty until a kind matches, which is how an unknown function is told apart below.
    std::optional<Step> read;
    // Run once per declared kind by the fold below; after the first match the remaining kinds
    // return at once.
    const auto ofKind = [&]<typename Kind>() {
        if (read)
            return;
        if (function == Kind::AddList::name) {
            // "setChapterList" fails this test. For a WriteStep the next branch then makes a
            // SetRows of Chapter; an AddStep cannot hold one, so that branch is not compiled and
            // the step ends up refused.
            read.emplace(TypeDaoCalls::AddRows<Kind> {stepRows(step), firstDownload});
        } else if constexpr (std::is_constructible_v<Step, TypeDaoCalls::SetRows<Kind>>) {
            if (function == Kind::SetList::name)
                read.emplace(TypeDaoCalls::SetRows<Kind> {stepRows(step), firstDownload});
            else if (function == Kind::DelByIdList::name)
                read.emplace(
                    TypeDaoCalls::DeleteRows<Kind> {document_message::toIds(batchMember(step, "ids"))});
        }
    };
    (ofKind.template operator()<K>(), ...);
    if (!read)
        document_message::refuse("写入步骤");
    // Moved explicitly, since returning the optional's content would otherwise ask for a copy.
    return std::move(*read);
}

// With `required` false a missing list means no steps; with it true, null is refused like any
// other non-list. One bad step fails the whole read.
template<typename Step> std::vector<Step> readSteps(const TaskValue &steps, bool required)
{
    std::vector<Step> read;
    if (steps.is_null() && !required)
        return read;
    if (!steps.is_array())
        document_message::refuse("写入步骤");
    read.reserve(steps.size());
    for (const TaskValue &step : steps)
        read.push_back(readStep<Step>(TypeDaoCalls::Kinds {}, step));
    return read;
}

const TaskValue &batchObject(const TaskParams &params, qsizetype index)
{
    // Checked once here so that both batch readers can look up members of a real object.
    const TaskValue &batch = params.at(index);
    if (!batch.is_object())
        document_message::refuse("文档写入");
    return batch;
}

} // namespace

TaskValue TaskCodec<WriterDocumentTypeDaoCalls::WriteBatch>::encode(
    WriterDocumentTypeDaoCalls::WriteBatch &&batch)
{
    // Room for every member first: an object that grows copies the members it holds, rows included.
    TaskValue made = TaskValue::object();
    // Four members follow; keep the number in step with them.
    made.get_ref<TaskValue::object_t &>().reserve(4);
    made["createDocuments"] = std::move(batch.createDocuments).take();
    made["modifyDocuments"] = std::move(batch.modifyDocuments).take();
    made["deleteDocuments"] = document_message::fromIds(batch.deleteDocuments);
    made["entities"] = encodeSteps(std::move(batch.entities));
    return made;
}

WriterDocumentTypeDaoCalls::WriteBatch TaskCodec<WriterDocumentTypeDaoCalls::WriteBatch>::read(
    const TaskParams &params, qsizetype index)
{
    // Stays a reference: the rows borrowed below lie inside this object.
    const TaskValue &batch = batchObject(params, index);
    // Missing or null means nothing to delete, so it is tested before toIds.
    const TaskValue &deleted = batchMember(batch, "deleteDocuments");
    return {BorrowedValue::in(batchMember(batch, "createDocuments")),
        BorrowedValue::in(batchMember(batch, "modifyDocuments")),
        deleted.is_null() ? QList<std::int64_t>() : document_message::toIds(deleted),
        readSteps<TypeDaoCalls::WriteStep>(batchMember(batch, "entities"), false)};
}

TaskValue TaskCodec<WriterDocumentTypeDaoCalls::AddBatch>::encode(
    WriterDocumentTypeDaoCalls::AddBatch &&batch)
{
    TaskValue made = TaskValue::object();
    made.get_ref<TaskValue::object_t &>().reserve(2);
    made["createDocuments"] = std::move(batch.createDocuments).take();
    made["entities"] = encodeSteps(std::move(batch.entities));
    return made;
}

WriterDocumentTypeDaoCalls::AddBatch TaskCodec<WriterDocumentTypeDaoCalls::AddBatch>::read(
    const TaskParams &params, qsizetype index)
{
    const TaskValue &batch = batchObject(params, index);
    // Unlike in a WriteBatch, the entity list must be present here, though it may be empty.
    return {BorrowedValue::in(batchMember(batch, "createDocuments")),
        readSteps<TypeDaoCalls::AddStep>(batchMember(batch, "entities"), true)};
}
