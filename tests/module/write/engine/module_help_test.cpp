/*
 * Pins the texts that the script modules publish and checks the clipboard, toast and panel
 * modules. Help and declaration come from static functions and are compared character by
 * character, then again through the module registered with the engine, and finally from a script.
 * The declaration repeats the body of the help text, so one expected text per module serves for
 * both. The remaining tests call a module's static members and look at the clipboard or the
 * recorded toasts.
 */
#include "engine_fixture.h"
#include "module/write/engine/module_chapter.h"
#include "module/write/engine/module_clipboard.h"
#include "module/write/engine/module_composing.h"
#include "module/write/engine/module_editor.h"
#include "module/write/engine/module_outline.h"
#include "module/write/engine/module_panel.h"
#include "module/write/engine/module_toast.h"

#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

// The two pointers are to static functions, so the texts can be asked for without a module object
// or a mounted page.
struct HelpCase
{
    const char *name;
    QString (*help)();
    QString (*declaration)();
    QString expectedHelp;
};

// The common end of the help texts: the closing brace, a line break and four spaces that belong to
// the text.
const QString tail = QStringLiteral("}\n    ");

// Every text written out in full: "  " lines are blank, "" lines empty, "    " lines four spaces.
const HelpCase helpCases[] = {
    {"Editor", &ModuleEditor::help, &ModuleEditor::declareStatement,
        QStringLiteral("模块：Editor\n{\n"
                       "  static fun help();\n"
                       "  static fun getContent();\n"
                       "  static fun setContent(content: str);\n"
                       "  static fun undo();\n"
                       "  static fun redo();\n"
                       "  static fun getTitleLength();\n"
                       "  static fun getContentLength();\n"
                       "  static fun getTitle();\n"
                       "  static fun getContent([start: num, end: num]);\n"
                       "  static fun setTitle(title: str);\n"
                       "  static fun setContent(content: str, [cursorOffset: num?]);\n"
                       "  static fun getSelection();\n"
                       "  static fun setSelection(start: num, end: num);\n"
                       "  static fun deleteContent(start: num, end: num);\n"
                       "  static fun insertContent(content: str, [start: num?, end: num?]);\n"
                       "  static fun scrollToTop();\n"
                       "  static fun scrollToBottom();\n"
                       "  static fun getWords();\n")
            + tail},
    {"Chapter", &ModuleChapter::help, &ModuleChapter::declareStatement,
        QStringLiteral("模块：Chapter\n{\n"
                       "  static fun help();\n  \n"
                       "  static fun switchChapter(chapterId: num);\n  \n"
                       "  static fun showChapterInfo();\n  \n"
                       "  static fun deleteChapter();\n  \n"
                       "  static fun previewChapter();\n")
            + tail},
    {"Outline", &ModuleOutline::help, &ModuleOutline::declareStatement,
        QStringLiteral("模块：Outline\n{\n"
                       "  static fun help();\n  \n"
                       "  static fun switchOutline(outlineId: num);\n  \n"
                       "  static fun showOutlineInfo();\n  \n"
                       "  static fun exportOutline();\n  \n"
                       "  static fun deleteOutline();\n")
            + tail},
    {"Clipboard", &ModuleClipboard::help, &ModuleClipboard::declareStatement,
        QStringLiteral("模块：Clipboard\n{\n  static fun help();\n  \n  static fun setText(text: str);\n")
            + tail},
    {"Composing", &ModuleComposing::help, &ModuleComposing::declareStatement,
        QStringLiteral("模块：Composing\n{\n"
                       "  static fun help();\n  \n"
                       "  static fun isIndent();\n\n"
                       "  static fun isSingleSpace();\n\n"
                       "  static fun getKeepLine();\n  \n"
                       "  static fun format([content: str?]);\n")
            + tail},
    {"Panel", &ModulePanel::help, &ModulePanel::declareStatement,
        QStringLiteral("模块：Panel\n{\n"
                       "  static fun help();\n  \n"
                       "  static fun showPanel();\n    \n"
                       "  static fun updatePanel();\n\n"
                       "  static fun hidePanel();\n")
            + tail},
    {"Toast", &ModuleToast::help, &ModuleToast::declareStatement,
        QStringLiteral("模块：Toast\n{\n"
                       "  static fun help();\n  \n"
                       "  static fun showInfo(msg: str);\n  \n"
                       "  static fun showFailure(msg: str);\n")
            + tail},
};

} // namespace

using ModuleHelpTest = WriteEngineFixture;

TEST_F(ModuleHelpTest, HelpAndDeclarationTextsAreExact)
{
    openBook();
    mount();
    for (const HelpCase &c : helpCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.help(), c.expectedHelp);
        // Scripts and the engine know a module by its name with an underscore in front, such as
        // _Editor, while name() gives it without.
        const QString id = QStringLiteral("_") + QLatin1String(c.name);
        // The expected declaration is cut from the help text at its first brace. For Editor the
        // heading before it is replaced by "external class _Editor " and everything from the brace
        // on stays the same, blank lines included.
        EXPECT_EQ(c.declaration(),
            QStringLiteral("external class ") + id + QStringLiteral(" ")
                + c.expectedHelp.mid(c.expectedHelp.indexOf(QLatin1Char('{'))));
        // The module registered under the id must give the same text as the static function, so
        // the two cannot drift apart.
        EXPECT_EQ(engine.module(id)->getDeclareStatement(), c.declaration());
        EXPECT_EQ(engine.module(id)->name(), QLatin1String(c.name));
        // help needs no target and is reachable from a script.
        engine.unmountAction();
        // Asked again while nothing is mounted, which shows that the text does not depend on the
        // page.
        EXPECT_EQ(c.help(), c.expectedHelp);
        // Mounted again for the script below and for the next case, which looks modules up in the
        // engine.
        mount();
        // An empty result means that the script ran without a failure; the value it returns is not
        // compared.
        EXPECT_EQ(runScript(QStringLiteral("fun main { return %1.help() }").arg(id)), "");
    }
}

TEST_F(ModuleHelpTest, ScriptsNameAPanelByItsText)
{
    // This text differs from the declaration checked above: showPanel and hidePanel take the panel
    // as a string, and showPanel also accepts optional data. The odd blank lines are part of it.
    EXPECT_EQ(ModulePanel().scriptDeclaration(),
        QStringLiteral("external class _Panel {\n"
                       "  static fun help();\n  \n"
                       "  static fun showPanel(panel: str, [data]);\n    \n"
                       "  static fun updatePanel();\n\n"
                       "  static fun hidePanel(panel: str);\n}\n    "));
    struct Case
    {
        const char *text;
        std::optional<PanelName> name;
    };
    // The text has to match exactly: Search with a capital and the empty text name no panel.
    const Case cases[] = {{"quickInput", PanelName::quickInput}, {"contents", PanelName::contents},
        {"search", PanelName::search}, {"correct", PanelName::correct}, {"plugin", PanelName::plugin},
        {"Search", std::nullopt}, {"", std::nullopt}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(panelNameFromText(QLatin1String(c.text)), c.name);
        // For the known names the way back is checked too, so text and value convert in both
        // directions, and toString adds the prefix PanelName. to the same text.
        if (c.name) {
            EXPECT_EQ(panelNameText(*c.name), QLatin1String(c.text));
            EXPECT_EQ(toString(*c.name), QStringLiteral("PanelName.") + QLatin1String(c.text));
        }
    }
}

TEST_F(ModuleHelpTest, ClipboardCarriesPlainTextBothWays)
{
    openBook();
    mount();
    // Empties the clipboard first, since it is shared and may hold text from an earlier test. No
    // text must come back as no value, not as an empty string.
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(waitFor(ModuleClipboard::getText()), std::nullopt);
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    auto *image = new QMimeData;
    image->setImageData(QImage(2, 2, QImage::Format_RGB32));
    QGuiApplication::clipboard()->setMimeData(image);
    EXPECT_EQ(waitFor(ModuleClipboard::getText()), std::nullopt) << "an image is no text";

    // Setting text replaces the image. The sample has a line break, full-width spaces and a
    // surrogate pair, all of which must come back unchanged.
    waitFor(ModuleClipboard::setText(QStringLiteral("第一章\n　　正文𠀀")));
    EXPECT_EQ(clipboardText(), QStringLiteral("第一章\n　　正文𠀀"));
    EXPECT_EQ(
        waitFor(ModuleClipboard::getText()), std::optional<QString>(QStringLiteral("第一章\n　　正文𠀀")));
}

TEST_F(ModuleHelpTest, ToastsShowInfoAndFailure)
{
    openBook();
    mount();
    ModuleToast::showInfo(QStringLiteral("提示"));
    ModuleToast::showFailure(QStringLiteral("失败了"));
    // The script reaches the same module under its underscore name, and its toast must land behind
    // the two shown directly.
    EXPECT_EQ(runScript(QStringLiteral("fun main { _Toast.showInfo(\"脚本提示\") }")), "");
    EXPECT_EQ(
        toasts, (QStringList {QStringLiteral("提示"), QStringLiteral("失败了"), QStringLiteral("脚本提示")}));
}
