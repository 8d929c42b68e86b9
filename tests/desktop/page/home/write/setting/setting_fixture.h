/*
 * Extends the writing page's fixture with storage folders inside the test's home and a separate
 * window whose navigator knows the image crop page. SetUp notes the hotkeys in registry order and
 * TearDown writes them back by index, so the order of that list must not change in between. A
 * derived fixture calls SetUp here before its own and TearDown after it.
 */
#pragma once

#include "desktop/page/home/bookshelf/image_crop_page.h"
#include "desktop/page/home/write/write_page_fixture.h"
#include "module/hotkey/hotkeys.h"
#include "tool/storage/feature.h"
#include "tool/storage/local_file_storage.h"
#include "widget/window_fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>

// The writing page and a window for the dialogs (with the image crop page), over the real stores.
// The process-wide hotkeys are put back as they were after each test.
class SettingFixture : public WritePageTest
{
protected:
    void SetUp() override
    {
        WritePageTest::SetUp();
        storage().setFolders(home(), path(QStringLiteral("cache")), std::nullopt);
        window = std::make_unique<TestWindow>();
        // The route table is passed to the view's constructor, so the window's first view is
        // deleted and replaced.
        delete window->view;
        window->view = new NavigatorView(window->navigator,
            PageTable(
                {{ImageCropPage::route, [] { return new ImageCropPage; }, PageTransition::None, 0, false}}),
            std::nullopt, window->window);
        window->view->setGeometry(window->window->rect());
        window->view->show();
        for (SpecificHotkey *entry : hotkeys().getSpecificHotkeys())
            saved.append(entry->hotKey());
    }

    void TearDown() override
    {
        const QList<SpecificHotkey *> entries = hotkeys().getSpecificHotkeys();
        for (int i = 0; i < entries.size(); ++i)
            entries.at(i)->setHotKey(saved.value(i));
        // The window goes and pending events run before the base fixture is torn down.
        window.reset();
        settleEvents(20);
        WritePageTest::TearDown();
    }

    QString backgroundFolder() const { return storage().getFeaturePath(Feature::writeBackground); }

    QStringList backgroundFiles() const
    {
        return QDir(backgroundFolder()).entryList(QDir::Files, QDir::Name);
    }

    // A picture file of one colour.
    QString picture(const QString &name, QSize size, QColor colour, const char *format)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString file = path(name);
        EXPECT_TRUE(image.save(file, format));
        return file;
    }

    static QByteArray bytesOf(const QString &file)
    {
        QFile in(file);
        // The marker keeps a file that cannot be opened distinct from an empty one.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }

    std::unique_ptr<TestWindow> window;
    QList<HotKey> saved;
};
