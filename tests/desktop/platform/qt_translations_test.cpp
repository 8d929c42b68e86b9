/*
 * Checks which language Qt's own widgets speak once the translation catalogue is installed, absent
 * or taken out again. The tests read texts from widgets built after that change, because a menu or
 * dialog takes its texts when it is built. An installed catalogue outlives the test that put it
 * in, so the fixture removes it each time and no test depends on the order of the others.
 */
#include "platform/qt_translations.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace {

QStringList contextMenuTexts()
{
    QLineEdit field;
    // The caller owns the returned menu, hence the unique_ptr.
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    return texts;
}

// A prefix is compared because Qt may put more behind the label, such as a tab and the shortcut
// "Ctrl+Z".
bool anyStartsWith(const QStringList &texts, const QString &start)
{
    for (const QString &text : texts) {
        if (text.startsWith(start))
            return true;
    }
    return false;
}

class QtTranslationsTest : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT as well.
    void TearDown() override { QtTranslations::remove(); }
};

// The catalogue comes with Debian's qt6-translations-l10n (scripts/packages.txt).
TEST_F(QtTranslationsTest, ContextMenuAndFileDialogSpeakChinese)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    ASSERT_TRUE(QDir(folder).exists(QStringLiteral("qtbase_zh_CN.qm")))
        << "qtbase_zh_CN.qm is missing from " << folder.toStdString()
        << ": apt-get install qt6-translations-l10n";
    ASSERT_TRUE(QtTranslations::install());

    const QStringList menu = contextMenuTexts();
    EXPECT_TRUE(anyStartsWith(menu, QStringLiteral("撤消"))) << menu.join(u'|').toStdString();
    EXPECT_TRUE(anyStartsWith(menu, QStringLiteral("全选"))) << menu.join(u'|').toStdString();
    EXPECT_FALSE(anyStartsWith(menu, QStringLiteral("&Undo"))) << menu.join(u'|').toStdString();

    QFileDialog dialog;
    // A native dialog would hold no QLabel children to read.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList labels;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("查找范围："))) << labels.join(u'|').toStdString();
}

// Without the catalogue the start goes on with the toolkit's English texts.
TEST_F(QtTranslationsTest, MissingCatalogueLeavesEnglish)
{
    const QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // The folder exists but holds no catalogue, so install() has to answer false.
    EXPECT_FALSE(QtTranslations::install(empty.path()));
    EXPECT_TRUE(anyStartsWith(contextMenuTexts(), QStringLiteral("&Undo")));
}

// Taking the catalogue out brings the English texts back (as the next test finds them).
TEST_F(QtTranslationsTest, RemovedCatalogueLeavesEnglish)
{
    ASSERT_TRUE(QtTranslations::install());
    QtTranslations::remove();
    EXPECT_TRUE(anyStartsWith(contextMenuTexts(), QStringLiteral("&Undo")));
}

} // namespace
