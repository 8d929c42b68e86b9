#include "desktop/page/home/write/backup/backup_files_list.h"
#include "desktop/page/home/write/backup/backup_files_page.h"
#include "desktop/page/home/write/backup/data_backup_page.h"
#include "desktop/page/home/write/backup/edit_webdav_dialog.h"
#include "desktop/page/home/write/backup/vm/backup_files_vm.h"
#include "desktop/page/home/write/backup/vm/data_backup_page_vm.h"
#include "desktop/page/home/write/backup/write_data_backup_dialog.h"
#include "module/write/snapshot/secret_store.h"
#include "module/write/snapshot/webdav_client.h"
#include "testkit/book/book_window_fixture.h"
#include "testkit/webdav/webdav_share.h"
#include "tool/device/app_network.h"
#include "tool/device/connectivity_source.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class Wired : public ConnectivitySource
{
public:
    QCoro::Task<ConnectivityResult> checkConnectivity() override { co_return ConnectivityResult::ethernet; }
};

// A screen state that only records rebuilds, for driving a view model without widgets.
class Screen : public ViewModelHost
{
public:
    int rebuilds = 0;
    bool isMounted() const override { return true; }
    void rebuild() override { ++rebuilds; }
    QCoro::Task<bool> showWaiting(QString) override { co_return true; }
    void hideWaiting() override { }
    void handleError(const QString &text) override { Toasts::showFail(text); }
    void back(const QVariant &) override { }
    QVariant pageData() const override { return {}; }
};

void touch(const QString &path, const QDateTime &time)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.flush();
    file.setFileTime(time, QFileDevice::FileModificationTime);
}

} // namespace

class DataBackupPanelTest : public BookWindowFixture
{
protected:
    void SetUp() override
    {
        BookWindowFixture::SetUp();
        waitFor(network.listen());
    }

    template<typename VM> VM *bound(VM *vm)
    {
        vm->setParent(&owner);
        vm->bindState(&screen);
        vm->initState();
        return vm;
    }
    DataBackupPageVm *pageVm() { return bound(new DataBackupPageVm(&network, &secrets)); }
    BackupFilesVm *filesVm(BackupFilesVm::Kind kind)
    {
        return bound(new BackupFilesVm(kind, &network, &secrets));
    }
    QString snapshotDir() const { return path(QStringLiteral("documents/快照")); }

    Wired wired;
    AppNetwork network {&wired};
    SecretStore secrets {path(QStringLiteral("secrets")), std::chrono::milliseconds(200)};
    Screen screen;
    QObject owner;
};

TEST_F(DataBackupPanelTest, PageVmStoresIntervalAndKeepRecentThroughTheService)
{
    DataBackupPageVm *vm = pageVm();
    EXPECT_EQ(vm->autoSnapshot(), AutoSnapshot::never);
    EXPECT_FALSE(vm->keepRecent());
    EXPECT_FALSE(vm->webdavConfigured());
    EXPECT_EQ(vm->snapshotDir().dirPath, QDir::toNativeSeparators(snapshotDir()));

    waitFor(vm->changeAutoSnapshot(AutoSnapshot::hours_1));
    EXPECT_EQ(vm->autoSnapshot(), AutoSnapshot::hours_1);
    EXPECT_EQ(kv().readString(QStringLiteral("AutoSnapshot"), {}), QStringLiteral("hours_1"));
    EXPECT_EQ(kv().readInt(QStringLiteral("AutoSnapshotDuration"), 0), 3600000);
    waitFor(vm->changeAutoSnapshot(AutoSnapshot::never));
    EXPECT_FALSE(kv().containsKey(QStringLiteral("AutoSnapshot")));
    EXPECT_FALSE(kv().containsKey(QStringLiteral("AutoSnapshotDuration")));

    waitFor(vm->changeKeepRecent(true));
    EXPECT_TRUE(vm->keepRecent());
    waitFor(vm->changeKeepRecent(false));
    EXPECT_FALSE(kv().containsKey(QStringLiteral("KeepRecent")));
    EXPECT_GT(screen.rebuilds, 4);
}

TEST_F(DataBackupPanelTest, PageVmSwitchesTheDraftStore)
{
    DataBackupPageVm *vm = pageVm();
    EXPECT_FALSE(vm->storeEnable());
    waitFor(vm->toggleStore());
    ASSERT_TRUE(vm->storeEnable());
    ASSERT_TRUE(vm->storeDir());
    EXPECT_EQ(vm->storeDir()->dirPath, QDir::toNativeSeparators(path(QStringLiteral("documents/存稿"))));
    EXPECT_TRUE(QDir(path(QStringLiteral("documents/存稿"))).exists());
    waitFor(vm->changeStoreDir(
        DirLocation {path(QStringLiteral("elsewhere")), path(QStringLiteral("elsewhere"))}));
    EXPECT_EQ(vm->storeDir()->dirPath, path(QStringLiteral("elsewhere")));
    waitFor(vm->toggleStore());
    EXPECT_FALSE(vm->storeEnable());
    EXPECT_FALSE(vm->storeDir());
    EXPECT_FALSE(kv().containsKey(QStringLiteral("StoreLocation")));
}

TEST_F(DataBackupPanelTest, PageVmCreatesSnapshotOfTheRealLibrary)
{
    newBook(QStringLiteral("长夜"));
    DataBackupPageVm *vm = pageVm();
    EXPECT_TRUE(waitFor(vm->createSnapshot(QStringLiteral("稿#1"))));
    EXPECT_TRUE(toasts.contains(QStringLiteral("快照创建成功")));
    EXPECT_TRUE(QFile::exists(QDir(snapshotDir()).filePath(QStringLiteral("稿_1.bak"))));
    EXPECT_NE(waitFor(DataBackupPageVm::usedSpace(snapshotDir())), QStringLiteral("已用空间：0 B"));
}

TEST_F(DataBackupPanelTest, PageVmStoresOnlyAccountsTheShareAccepts)
{
    const QString folder = WebdavShare::freshFolder();
    WebdavClient root(WebdavShare::url(), WebdavShare::user(), WebdavShare::password());
    waitFor(root.makeFolder(QLatin1Char('/') + folder));
    const QString address = WebdavShare::url() + QLatin1Char('/') + folder;
    DataBackupPageVm *vm = pageVm();

    EXPECT_FALSE(
        waitFor(vm->saveWebdav(WebdavConfig {address, WebdavShare::user(), QStringLiteral("wrong")})));
    EXPECT_EQ(toasts.last(), QStringLiteral("账号验证失败"));
    EXPECT_FALSE(vm->webdavConfigured());

    // Spaces around the values are dropped before the test and the store.
    EXPECT_TRUE(waitFor(vm->saveWebdav(WebdavConfig {
        QStringLiteral(" ") + address + QStringLiteral(" "), WebdavShare::user(), WebdavShare::password()})));
    EXPECT_TRUE(vm->webdavConfigured());
    EXPECT_EQ(waitFor(vm->snapshot().getWebdavConfig())->hostname, address);

    waitFor(vm->clearWebdav());
    EXPECT_EQ(toasts.last(), QStringLiteral("已清除WebDAV配置"));
    EXPECT_FALSE(vm->webdavConfigured());
}

TEST_F(DataBackupPanelTest, FilesVmListsDeletesAndImports)
{
    const QDateTime now = QDateTime::currentDateTime();
    touch(QDir(snapshotDir()).filePath(QStringLiteral("a.bak")), now.addSecs(-120));
    touch(QDir(snapshotDir()).filePath(QStringLiteral("b.bak.gz")), now.addSecs(-60));
    touch(QDir(snapshotDir()).filePath(QStringLiteral("c.txt")), now);
    BackupFilesVm *vm = filesVm(BackupFilesVm::local);
    ASSERT_TRUE(waitUntil([&] { return vm->files().size() == 2; }));
    EXPECT_EQ(vm->files()[0].name, QStringLiteral("b.bak.gz"));
    EXPECT_EQ(vm->files()[1].name, QStringLiteral("a.bak"));

    EXPECT_TRUE(waitFor(vm->remove(vm->files()[0])));
    EXPECT_EQ(toasts.last(), QStringLiteral("删除成功"));
    ASSERT_EQ(vm->files().size(), 1);

    touch(path(QStringLiteral("picked/x.BAK")), now);
    EXPECT_FALSE(waitFor(vm->importFile(path(QStringLiteral("picked/x.BAK")))));
    EXPECT_EQ(toasts.last(), QStringLiteral("不支持导入该文件类型\nx.BAK"));
    touch(path(QStringLiteral("picked/y.bak")), now);
    EXPECT_TRUE(waitFor(vm->importFile(path(QStringLiteral("picked/y.bak")))));
    EXPECT_EQ(toasts.last(), QStringLiteral("导入成功"));
    EXPECT_EQ(vm->files().size(), 2);
    EXPECT_FALSE(waitFor(vm->importFile(std::nullopt)));

    waitFor(vm->clearLocal());
    EXPECT_TRUE(vm->files().isEmpty());
    EXPECT_TRUE(QFile::exists(QDir(snapshotDir()).filePath(QStringLiteral("c.txt"))));
}

TEST_F(DataBackupPanelTest, WebdavListWithoutAccountStaysEmpty)
{
    BackupFilesVm *vm = filesVm(BackupFilesVm::webdav);
    waitFor(vm->reload());
    EXPECT_TRUE(vm->files().isEmpty());
}

TEST_F(DataBackupPanelTest, PanelShowsSettingsAndSwitchesToTheListAndBack)
{
    auto *dialog = new WriteDataBackupDialog([this] { return new DataBackupPageVm(&network, &secrets); },
        [this](BackupFilesVm::Kind kind) { return new BackupFilesVm(kind, &network, &secrets); });
    auto completion = dialog->show();
    ASSERT_NE(openDialog<WriteDataBackupDialog>(), nullptr);
    EXPECT_EQ(dialog->options().maxWidth, std::optional<int>(487));
    EXPECT_EQ(dialog->options().borderRadius, 0);
    DataBackupPage *page = dialog->page();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->snapshotDirLabel()->text(), QDir::toNativeSeparators(snapshotDir()));
    EXPECT_EQ(page->webdavLabel()->text(), QStringLiteral("未配置WebDAV"));
    EXPECT_FALSE(page->autoBox()->isChecked());
    EXPECT_FALSE(page->intervalBox()->isVisibleTo(page));
    QStringList labels;
    for (int i = 0; i < page->intervalBox()->count(); ++i)
        labels << page->intervalBox()->itemText(i);
    EXPECT_EQ(labels,
        (QStringList {QStringLiteral("10分钟"), QStringLiteral("15分钟"), QStringLiteral("30分钟"),
            QStringLiteral("1小时"), QStringLiteral("3小时"), QStringLiteral("6小时")}));

    // Ticking automatic snapshots shows the chooser at one hour.
    page->autoBox()->click();
    ASSERT_TRUE(waitUntil([&] { return page->intervalBox()->isVisibleTo(page); }));
    EXPECT_EQ(page->intervalBox()->currentText(), QStringLiteral("1小时"));
    EXPECT_EQ(kv().readInt(QStringLiteral("AutoSnapshotDuration"), 0), 3600000);
    EXPECT_TRUE(page->snapshotSpaceLabel()->text().startsWith(QStringLiteral("已用空间：")));

    // The snapshot list: the local tab has the menu, the WebDAV tab has not.
    touch(QDir(snapshotDir()).filePath(QStringLiteral("a.bak")), QDateTime::currentDateTime());
    page->filesButton()->click();
    BackupFilesPage *files = dialog->filesPage();
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(dialog->route()->currentWidget(), files);
    EXPECT_FALSE(files->moreButton()->isHidden());
    ASSERT_TRUE(waitUntil([&] { return files->currentList()->list()->count() == 1; }));
    EXPECT_TRUE(files->currentList()->list()->item(0)->text().startsWith(QStringLiteral("a.bak\n")));
    files->tabButtons()[1]->click();
    EXPECT_TRUE(files->moreButton()->isHidden());
    settle();
    EXPECT_FALSE(files->currentList()->emptyLabel()->isHidden());
    EXPECT_EQ(files->currentList()->emptyLabel()->text(), QStringLiteral("还没有备份过哦～"));
    files->tabButtons()[0]->click();
    EXPECT_FALSE(files->moreButton()->isHidden());
    files->backButton()->click();
    EXPECT_EQ(dialog->route()->currentWidget(), page);
    dialog->dismiss();
    waitFor(std::move(completion));
}

TEST_F(DataBackupPanelTest, WebdavDialogFillsFromStoredAccountAndClears)
{
    DataBackupPageVm *vm = pageVm();
    waitFor(vm->snapshot().setWebdavConfig(
        WebdavConfig {QStringLiteral("https://dav.example"), QStringLiteral("作者"), QStringLiteral("pw")}));
    auto *dialog = new EditWebdavDialog(vm);
    auto completion = dialog->show();
    ASSERT_NE(openDialog<EditWebdavDialog>(), nullptr);
    ASSERT_TRUE(
        waitUntil([&] { return dialog->hostField()->text() == QStringLiteral("https://dav.example"); }));
    EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("作者"));
    EXPECT_EQ(dialog->passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dialog->confirmEnabled());
    // An empty field disables "确定"; spaces count as filled.
    dialog->nameField()->clear();
    EXPECT_FALSE(dialog->confirmEnabled());
    dialog->nameField()->setText(QStringLiteral(" "));
    EXPECT_TRUE(dialog->confirmEnabled());

    dialog->onCancel();
    waitFor(std::move(completion));
    EXPECT_EQ(toasts.last(), QStringLiteral("已清除WebDAV配置"));
    EXPECT_FALSE(vm->snapshot().hasWebdavConfig());
}
