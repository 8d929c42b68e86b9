/*
 * Opens Qt file dialogs and returns the chosen paths through coroutines. openFiles() and
 * saveFile() each configure a new dialog and hand it to run(), which shows it, waits for its
 * finished signal and disposes of it. An empty optional means nothing was chosen.
 */
#include "platform/desktop_file_dialogs.h"

#include <QApplication>
#include <QCoroSignal>
#include <QFileDialog>
#include <QPointer>
#include <QRegularExpression>

namespace {

// Prefers the active window, then a visible top-level window named "mainWindow"; with neither, the
// dialog opens without a parent.
QWidget *dialogParent()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible() && window->objectName() == QLatin1String("mainWindow"))
            return window;
    }
    return nullptr;
}

// Shows the dialog and waits for its answer; the files chosen, or none when cancelled.
QCoro::Task<std::optional<QStringList>> run(QFileDialog *dialog)
{
    QPointer<QFileDialog> guard(dialog);
    // The dialog must outlive its closing, because selectedFiles() is read afterwards;
    // deleteLater() below then frees it.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->open();
    const auto finished = &QFileDialog::finished;
    const int result = co_await qCoro(dialog, finished);
    // A parent window destroyed during the wait takes the dialog with it, so from here on it is
    // reached only through the guard.
    if (!guard)
        co_return std::nullopt;
    std::optional<QStringList> chosen;
    if (result == QDialog::Accepted)
        chosen = guard->selectedFiles();
    guard->deleteLater();
    co_return chosen;
}

} // namespace

QString DesktopFileDialogs::nameFilter(const QStringList &extensions)
{
    QStringList patterns;
    // For example, " .docx " is trimmed, loses its dot and becomes "*.docx", while "tar.gz" is
    // skipped because of the inner dot.
    for (QString extension : extensions) {
        extension = extension.trimmed();
        if (extension.startsWith(QLatin1String("*.")))
            extension.remove(0, 2);
        else if (extension.startsWith(QLatin1Char('.')))
            extension.remove(0, 1);
        // Only plain extensions become patterns; anything else would change what the filter matches.
        if (extension.isEmpty() || extension.contains(QRegularExpression(QStringLiteral("[^\\w-]"))))
            continue;
        patterns << QStringLiteral("*.") + extension;
    }
    if (patterns.isEmpty())
        return {};
    // "txt" and "*.md" together give "(*.txt *.md)".
    return QStringLiteral("(") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}

QCoro::Task<std::optional<QStringList>> DesktopFileDialogs::openFiles(
    QStringList extensions, bool allowMultiple)
{
    auto *dialog = new QFileDialog(dialogParent());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(allowMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    const QString filter = nameFilter(extensions);
    if (!filter.isEmpty())
        dialog->setNameFilter(filter);
    co_return co_await run(dialog);
}

QCoro::Task<std::optional<QString>> DesktopFileDialogs::saveFile(QString title, QString suggestedName)
{
    auto *dialog = new QFileDialog(dialogParent(), title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile also accepts a name that does not exist yet, which saving a new file needs.
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!suggestedName.isEmpty())
        dialog->selectFile(suggestedName);
    const std::optional<QStringList> chosen = co_await run(dialog);
    if (!chosen || chosen->isEmpty())
        co_return std::nullopt;
    const QString target = chosen->first();
    co_return target;
}
