// Feeds the input as a change package to the reader, with a chapter-like type registered and every
// folder inside one temporary document folder. Anything written outside it is a finding.
#include "entity/po/file_value.h"
#include "entity/sync/document/attr_mark_creator.h"
#include "entity/sync/document/doc_sync.h"
#include "entity/sync/document/document_register.h"
#include "entity/sync/file/dat_decoder.h"
#include "util/app_exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

class PathFileMark : public FileAttrMark
{
public:
    static std::shared_ptr<PathFileMark> create()
    {
        return std::shared_ptr<PathFileMark>(new PathFileMark());
    }
    std::shared_ptr<DocumentAttr> documentAttr(const QVariant &value) const override
    {
        // shared_from_this() needs the mark to be owned by a shared_ptr already, so marks are made
        // through create() and never on the stack.
        return std::make_shared<DocumentAttr>(shared_from_this(), value);
    }
};

DocSync &registry()
{
    // Built on the first call and kept for the whole run, which the decoder's callback relies on:
    // it returns a reference to the list of marks held in here.
    static DocSync sync = [] {
        DocSync s;
        // Strings and files are each registered once with diffTransfer and once without, so that
        // an input can reach either kind.
        auto marks = AttrMarkCreator::newCreator(14)
                         .addStringAttr(QStringLiteral("title"))
                         .addStringAttr(QStringLiteral("content"), {.diffTransfer = true})
                         .addDocumentIdAttr(QStringLiteral("volumeId"))
                         .addIntAttr(QStringLiteral("words"))
                         .addCreatedAtAttr()
                         .addFileAttr(QStringLiteral("cover"), PathFileMark::create())
                         .addFileAttr(QStringLiteral("draft"), PathFileMark::create(), {.diffTransfer = true})
                         .marks();
        s.registerType(std::make_shared<DocumentRegister>(14, 4, marks));
        return s;
    }();
    return sync;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    // The temporary folder outlives the single run, so what the previous input left is deleted
    // first; otherwise a result could depend on the order of inputs.
    QDir(home).removeRecursively();
    const QString documents = home + QStringLiteral("/document");
    QDir().mkpath(documents + QStringLiteral("/diff"));
    QFile package(home + QStringLiteral("/package"));
    if (!package.open(QIODevice::WriteOnly)) {
        return 0;
    }
    package.write(reinterpret_cast<const char *>(data), qint64(size));
    package.close();
    // Only AppException counts as a refusal. Another exception type leaves this function and ends
    // the run as a crash.
    try {
        DatDecoder decoder(package.fileName(), 3);
        decoder.decode(
            false,
            {documents + QStringLiteral("/trash"), documents + QStringLiteral("/attr"),
                documents + QStringLiteral("/diff"), documents + QStringLiteral("/cache/datDecode")},
            [](DocumentSpecialClient &&) {}, [](int type) { return registry().getDocumentLevel(type); },
            [](int type) -> const QList<AttrMarkPtr> & { return registry().getAllDocumentAttrMarks(type); });
    } catch (const AppException &) {
        // A refused package is a right answer; what it left on the disk is checked below.
    }
    // Only the package and the document folder may exist in the home folder.
    const QStringList entries = QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // Catches a path that climbs out of the document folder: "../../x" taken from document/attr
    // lands beside the package as home/x, and the abort makes the fuzzer report the input.
    for (const QString &entry : entries) {
        if (entry != QStringLiteral("package") && entry != QStringLiteral("document")) {
            std::abort();
        }
    }
    // One level further up, "../../../x" would land next to the home folder. The root must
    // therefore hold exactly one entry, and a decoder that removed or renamed the home folder is
    // caught as well.
    if (!QDir(root.path())
             .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
             .contains(QStringLiteral("home"))
        || QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size() != 1) {
        std::abort();
    }
    return 0;
}
