/*
 * Tests the backup panel from its view models up to its dialogs, with real files, the test
 * library's database and a WebDAV share. The fixture gives the view models one network and one
 * secret store, so an account saved through the settings view model is found by a file list opened
 * later. View model tests await the returned tasks directly; widget tests click or call handlers
 * and then wait for the visible result, since the work goes on after the call returns. Where the
 * share itself must misbehave, a small local server with a fixed answer takes its place.
 */
#include "desktop/page/home/write/backup/backup_files_list.h"
#include "desktop/page/home/write/backup/backup_files_page.h"
#include "desktop/page/home/write/backup/data_backup_page.h"
#include "desktop/page/home/write/backup/edit_webdav_dialog.h"
#include "desktop/page/home/write/backup/vm/backup_files_vm.h"
#include "desktop/page/home/write/backup/vm/data_backup_page_vm.h"
#include "desktop/page/home/write/backup/write_data_backup_dialog.h"
#include "module/book/chapter_manager.h"
#include "module/write/snapshot/secret_store.h"
#include "module/write/snapshot/webdav_client.h"
#include "testkit/book/book_window_fixture.h"
#include "testkit/case_name.h"
#include "testkit/file_size_limit.h"
#include "testkit/webdav/webdav_share.h"
#include "tool/device/app_network.h"
#include "tool/device/connectivity_source.h"
#include "widget/dialog/confirm_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Reports a wired connection at each check, so the outcome does not depend on the network of the
// machine running the tests.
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
    // Agrees at once, so a view model that shows a waiting notice goes on without a widget to
    // display it.
    QCoro::Task<bool> showWaiting(QString) override { co_return true; }
    void hideWaiting() override { }
    // Sends error texts the same way as other notices, so a test can read a failure from the
    // toasts.
    void handleError(const QString &text) override { Toasts::showFail(text); }
    void back(const QVariant &) override { }
    QVariant pageData() const override { return {}; }
};

// Creates a one-byte file, with its folders, and gives it a chosen modification time. Lists sorted
// by time can then be tested without pausing between files. A failed open ends this helper alone,
// not the test that called it.
void touch(const QString &path, const QDateTime &time)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    // The byte must reach the file before the time is set. Left in the buffer, it would be written
    // on closing and replace the chosen time with the current one.
    file.flush();
    file.setFileTime(time, QFileDevice::FileModificationTime);
}

} // namespace

// Holds what the view models are built from and owns those made through bound(). View models made
// by the dialogs and lists under test get the same network and secret store, but are started by
// those widgets instead.
class DataBackupPanelTest : public BookWindowFixture
{
protected:
    void SetUp() override
    {
        BookWindowFixture::SetUp();
        // Awaited before a test builds its first view model, since all of them are handed this
        // network.
        waitFor(network.listen());
    }

    // Starts a view model the way a page would. The host is bound before initState(), because
    // starting up may already ask for a rebuild. The parent set here makes the fixture delete the
    // view model, so a test must not do so.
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
    // Points to the source declared above, which therefore has to be constructed earlier and
    // destroyed later.
    AppNetwork network {&wired};
    SecretStore secrets {path(QStringLiteral("secrets")), std::chrono::milliseconds(200)};
    Screen screen;
    // Declared last and so destroyed first: the view models it owns go while the screen, secret
    // store and network they point to still exist.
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
    // The choice is stored twice, as a name and as a duration in milliseconds: one hour is 60 * 60
    // * 1000 = 3600000.
    EXPECT_EQ(kv().readString(QStringLiteral("AutoSnapshot"), {}), QStringLiteral("hours_1"));
    EXPECT_EQ(kv().readInt(QStringLiteral("AutoSnapshotDuration"), 0), 3600000);
    waitFor(vm->changeAutoSnapshot(AutoSnapshot::never));
    // "Never" is stored as the absence of both keys, not as a value of its own. Switching off
    // keepRecent below removes its key in the same way.
    EXPECT_FALSE(kv().containsKey(QStringLiteral("AutoSnapshot")));
    EXPECT_FALSE(kv().containsKey(QStringLiteral("AutoSnapshotDuration")));

    waitFor(vm->changeKeepRecent(true));
    EXPECT_TRUE(vm->keepRecent());
    waitFor(vm->changeKeepRecent(false));
    EXPECT_FALSE(kv().containsKey(QStringLiteral("KeepRecent")));
    // Four changes were made above. The exact number of rebuilds is left open, as starting the
    // view model may add some; it just has to exceed four.
    EXPECT_GT(screen.rebuilds, 4);
}

TEST_F(DataBackupPanelTest, PageVmSwitchesTheDraftStore)
{
    DataBackupPageVm *vm = pageVm();
    EXPECT_FALSE(vm->storeEnable());
    // Switching on picks the default folder and creates it on disk. The location is optional, so
    // it is asserted before it is dereferenced.
    waitFor(vm->toggleStore());
    ASSERT_TRUE(vm->storeEnable());
    ASSERT_TRUE(vm->storeDir());
    EXPECT_EQ(vm->storeDir()->dirPath, QDir::toNativeSeparators(path(QStringLiteral("documents/存稿"))));
    EXPECT_TRUE(QDir(path(QStringLiteral("documents/存稿"))).exists());
    waitFor(vm->changeStoreDir(
        DirLocation {path(QStringLiteral("elsewhere")), path(QStringLiteral("elsewhere"))}));
    EXPECT_EQ(vm->storeDir()->dirPath, path(QStringLiteral("elsewhere")));
    // Switching off forgets the folder chosen a moment ago too: the stored location is removed,
    // not merely ignored.
    waitFor(vm->toggleStore());
    EXPECT_FALSE(vm->storeEnable());
    EXPECT_FALSE(vm->storeDir());
    EXPECT_FALSE(kv().containsKey(QStringLiteral("StoreLocation")));
}

TEST_F(DataBackupPanelTest, PageVmCreatesSnapshotOfTheRealLibrary)
{
    newBook(QStringLiteral("长夜"));
    DataBackupPageVm *vm = pageVm();
    // The "#" does not survive into the file name: "稿#1" is written as "稿_1.bak".
    EXPECT_TRUE(waitFor(vm->createSnapshot(QStringLiteral("稿#1"))));
    EXPECT_TRUE(toasts.contains(QStringLiteral("快照创建成功")));
    EXPECT_TRUE(QFile::exists(QDir(snapshotDir()).filePath(QStringLiteral("稿_1.bak"))));
    // A folder without content would give "0 B", so any other text shows that the new snapshot was
    // counted.
    EXPECT_NE(waitFor(DataBackupPageVm::usedSpace(snapshotDir())), QStringLiteral("已用空间：0 B"));
}

TEST_F(DataBackupPanelTest, PageVmStoresOnlyAccountsTheShareAccepts)
{
    // A new folder for this run keeps the test apart from whatever else lies on the share. It has
    // to be created before the account is tested, because the address points into it.
    const QString folder = WebdavShare::freshFolder();
    WebdavClient root(WebdavShare::url(), WebdavShare::user(), WebdavShare::password());
    waitFor(root.makeFolder(QLatin1Char('/') + folder));
    const QString address = WebdavShare::url() + QLatin1Char('/') + folder;
    DataBackupPageVm *vm = pageVm();

    // The address and user are right and the password alone is wrong, so the message must come
    // from the login and not from the address.
    EXPECT_FALSE(
        waitFor(vm->saveWebdav(WebdavConfig {address, WebdavShare::user(), QStringLiteral("wrong")})));
    EXPECT_EQ(toasts.last(), QStringLiteral("账号验证失败"));
    EXPECT_FALSE(vm->webdavConfigured());

    // Spaces around the values are dropped before the test and the store.
    EXPECT_TRUE(waitFor(vm->saveWebdav(WebdavConfig {
        QStringLiteral(" ") + address + QStringLiteral(" "), WebdavShare::user(), WebdavShare::password()})));
    EXPECT_TRUE(vm->webdavConfigured());
    // Equal to the address without the surrounding spaces, which shows that the trimmed form is
    // what gets stored.
    EXPECT_EQ(waitFor(vm->snapshot().getWebdavConfig())->hostname, address);

    waitFor(vm->clearWebdav());
    EXPECT_EQ(toasts.last(), QStringLiteral("已清除WebDAV配置"));
    EXPECT_FALSE(vm->webdavConfigured());
}

TEST_F(DataBackupPanelTest, FilesVmListsDeletesAndImports)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Three ages decide the expected order: a.bak is 120 seconds old, b.bak.gz 60 seconds, c.txt
    // is the newest. The text file is no snapshot and is left out, so b.bak.gz comes first and
    // a.bak second.
    touch(QDir(snapshotDir()).filePath(QStringLiteral("a.bak")), now.addSecs(-120));
    touch(QDir(snapshotDir()).filePath(QStringLiteral("b.bak.gz")), now.addSecs(-60));
    touch(QDir(snapshotDir()).filePath(QStringLiteral("c.txt")), now);
    BackupFilesVm *vm = filesVm(BackupFilesVm::local);
    // Starting the view model already loads the list, so the test waits for the result instead of
    // calling reload().
    ASSERT_TRUE(waitUntil([&] { return vm->files().size() == 2; }));
    EXPECT_EQ(vm->files()[0].name, QStringLiteral("b.bak.gz"));
    EXPECT_EQ(vm->files()[1].name, QStringLiteral("a.bak"));

    EXPECT_TRUE(waitFor(vm->remove(vm->files()[0])));
    EXPECT_EQ(toasts.last(), QStringLiteral("删除成功"));
    ASSERT_EQ(vm->files().size(), 1);

    // The ending is compared with its case: "x.BAK" is refused where "y.bak" below is accepted.
    touch(path(QStringLiteral("picked/x.BAK")), now);
    EXPECT_FALSE(waitFor(vm->importFile(path(QStringLiteral("picked/x.BAK")))));
    EXPECT_EQ(toasts.last(), QStringLiteral("不支持导入该文件类型\nx.BAK"));
    touch(path(QStringLiteral("picked/y.bak")), now);
    EXPECT_TRUE(waitFor(vm->importFile(path(QStringLiteral("picked/y.bak")))));
    EXPECT_EQ(toasts.last(), QStringLiteral("导入成功"));
    // The remaining a.bak and the imported y.bak; the import updates the list without a reload
    // from here.
    EXPECT_EQ(vm->files().size(), 2);
    // No file stands for a picker closed without a choice, which counts as not imported.
    EXPECT_FALSE(waitFor(vm->importFile(std::nullopt)));

    waitFor(vm->clearLocal());
    EXPECT_TRUE(vm->files().isEmpty());
    // Clearing removes the snapshots and leaves other files in the folder alone.
    EXPECT_TRUE(QFile::exists(QDir(snapshotDir()).filePath(QStringLiteral("c.txt"))));
}

TEST_F(DataBackupPanelTest, WebdavListWithoutAccountStaysEmpty)
{
    BackupFilesVm *vm = filesVm(BackupFilesVm::webdav);
    // Awaiting the reload makes the check meaningful: the list is empty after loading has ended,
    // not because it has yet to begin.
    waitFor(vm->reload());
    EXPECT_TRUE(vm->files().isEmpty());
}

TEST_F(DataBackupPanelTest, PanelShowsSettingsAndSwitchesToTheListAndBack)
{
    // The dialog receives factories and makes its own view models, one for the settings and one
    // for a list of the asked kind. That is why bound() is not used here.
    auto *dialog = new WriteDataBackupDialog([this] { return new DataBackupPageVm(&network, &secrets); },
        [this](BackupFilesVm::Kind kind) { return new BackupFilesVm(kind, &network, &secrets); });
    // Finishes when the dialog closes. It is kept until the end and awaited after dismiss(), so
    // nothing of the dialog is still running when the fixture is taken down.
    auto completion = dialog->show();
    ASSERT_NE(openDialog<WriteDataBackupDialog>(), nullptr);
    EXPECT_EQ(dialog->options().maxWidth, std::optional<int>(487));
    EXPECT_EQ(dialog->options().borderRadius, 0);
    DataBackupPage *page = dialog->page();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->snapshotDirLabel()->text(), QDir::toNativeSeparators(snapshotDir()));
    EXPECT_EQ(page->webdavLabel()->text(), QStringLiteral("未配置WebDAV"));
    EXPECT_FALSE(page->autoBox()->isChecked());
    // Visibility is asked relative to the page, so the answer depends on the chooser's own state
    // and not on whether the window is on screen.
    EXPECT_FALSE(page->intervalBox()->isVisibleTo(page));
    QStringList labels;
    for (int i = 0; i < page->intervalBox()->count(); ++i)
        labels << page->intervalBox()->itemText(i);
    // "Never" is missing from the choices on purpose of the layout: the tick box next to the
    // chooser expresses it.
    EXPECT_EQ(labels,
        (QStringList {QStringLiteral("10分钟"), QStringLiteral("15分钟"), QStringLiteral("30分钟"),
            QStringLiteral("1小时"), QStringLiteral("3小时"), QStringLiteral("6小时")}));

    // Ticking automatic snapshots shows the chooser at one hour.
    page->autoBox()->click();
    // The click starts a task that stores the interval, and the chooser appears once that has been
    // done.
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
    // A row begins with the file name on a line of its own, followed by further details.
    EXPECT_TRUE(files->currentList()->list()->item(0)->text().startsWith(QStringLiteral("a.bak\n")));
    files->tabButtons()[1]->click();
    EXPECT_TRUE(files->moreButton()->isHidden());
    // Gives the WebDAV tab time to finish loading, so that the empty text is judged in its final
    // state. No account is stored in this test, so there is nothing to list.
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
    // Stores the account directly, without the login test that saveWebdav() makes first. This is
    // what allows an address that no server answers.
    waitFor(vm->snapshot().setWebdavConfig(
        WebdavConfig {QStringLiteral("https://dav.example"), QStringLiteral("作者"), QStringLiteral("pw")}));
    auto *dialog = new EditWebdavDialog(vm);
    auto completion = dialog->show();
    ASSERT_NE(openDialog<EditWebdavDialog>(), nullptr);
    // The stored account is read after the dialog has opened, so the fields fill a little later.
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

    // With an account stored, the cancel action does more than close the dialog: it also removes
    // the account.
    dialog->onCancel();
    waitFor(std::move(completion));
    EXPECT_EQ(toasts.last(), QStringLiteral("已清除WebDAV配置"));
    EXPECT_FALSE(vm->snapshot().hasWebdavConfig());
}

namespace {

// Answers the open confirmation of the title (cancel or confirm) and waits until it has gone.
void answerConfirmation(QWidget *window, const QString &title, bool confirm)
{
    auto *dialog = openDialogIn<ConfirmDialog>(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleLabel()->text(), title);
    if (confirm)
        dialog->onConfirm();
    else
        dialog->onCancel();
    // Looks the dialog up again among the window's children and compares pointers. It may have
    // been deleted after the answer, so the old pointer is never dereferenced here; a dialog that
    // is no longer found counts as gone.
    ASSERT_TRUE(waitUntil([dialog, window] {
        for (ConfirmDialog *open : window->findChildren<ConfirmDialog *>()) {
            if (open == dialog && open->isOpen())
                return false;
        }
        return true;
    }));
}

// A server that answers every request with the same bytes.
class CannedServer
{
public:
    explicit CannedServer(QByteArray answer)
        : _answer(std::move(answer))
    {
        // Port 0 lets the system choose a free port, which address() reads back.
        _server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = _server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    // A request can arrive in several pieces, each with its own readyRead. The
                    // mark on the socket keeps the answer from being written twice.
                    if (socket->property("answered").toBool())
                        return;
                    socket->setProperty("answered", true);
                    socket->write(_answer);
                    // Closes the connection after the bytes still waiting have been sent, so the
                    // answer is not cut off.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    // The path "/dav" is also the start of the file addresses in the listing served further below;
    // the two have to agree.
    QString address() const { return QStringLiteral("http://127.0.0.1:%1/dav").arg(_server.serverPort()); }

private:
    QTcpServer _server;
    QByteArray _answer;
};

} // namespace

// Restoring writes the snapshot's documents into the library and deleting cannot be undone: both
// ask first, and "取消" changes nothing.
TEST_F(DataBackupPanelTest, RestoringAndDeletingAskFirst)
{
    // The book is created, saved in a snapshot and then removed. A count of 0 is the starting
    // point, so a later 1 can come from the restore alone.
    const std::int64_t book = newBook(QStringLiteral("原名"));
    ASSERT_TRUE(waitFor(pageVm()->createSnapshot(QStringLiteral("备份"))));
    waitFor(bookManager().remove({book}));
    const QString count = QStringLiteral("SELECT COUNT(*) FROM `book` WHERE `name` = '原名'");
    ASSERT_EQ(scalar(count), 0);
    auto *list = new BackupFilesList(
        BackupFilesVm::local,
        [this](BackupFilesVm::Kind kind) { return new BackupFilesVm(kind, &network, &secrets); },
        window->window);
    list->start();
    ASSERT_TRUE(waitUntil([&] { return list->vm()->files().size() == 1; }));
    // Kept now, because the entry leaves the list once the file is deleted.
    const QString file = list->vm()->files().first().filepath;

    list->runMenuEntry(0, QStringLiteral("恢复"));
    answerConfirmation(window->window, QStringLiteral("恢复快照"), false);
    // Leaves time for a restore started despite the cancel to show itself; checked at once, the
    // count would be 0 either way.
    settle();
    EXPECT_EQ(scalar(count), 0);
    EXPECT_FALSE(toasts.contains(QStringLiteral("恢复成功")));
    list->runMenuEntry(0, QStringLiteral("恢复"));
    answerConfirmation(window->window, QStringLiteral("恢复快照"), true);
    ASSERT_TRUE(waitUntil([&] { return toasts.contains(QStringLiteral("恢复成功")); }));
    EXPECT_EQ(scalar(count), 1) << "the deleted book is back";

    list->runMenuEntry(0, QStringLiteral("删除"));
    answerConfirmation(window->window, QStringLiteral("删除快照"), false);
    settle();
    EXPECT_TRUE(QFile::exists(file));
    list->runMenuEntry(0, QStringLiteral("删除"));
    answerConfirmation(window->window, QStringLiteral("删除快照"), true);
    ASSERT_TRUE(waitUntil([&] { return toasts.contains(QStringLiteral("删除成功")); }));
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_TRUE(waitUntil([&] { return list->vm()->files().isEmpty(); }));
    // Deleted here, while the network and secret store used by its view model still exist.
    delete list;
}

namespace {

// One account to type into the dialog and the outcome expected. An empty failure text selects the
// branch that expects the account to be stored.
struct ShareCase
{
    // The address is a function because the cases are listed before any test runs, when the folder
    // and the ports are not yet known.
    const char *name;
    // The address typed (the share's folder given), and the password (empty: the right one).
    std::function<QString(const QString &folder)> address;
    QString password;
    // Empty: stored.
    QString failure;
};

// Adds parameters to the panel fixture. The test framework builds a new fixture for each case, so
// the cases do not share their view models or secret store.
class WebdavShareDialogTest
    : public DataBackupPanelTest
    , public ::testing::WithParamInterface<ShareCase>
{
};

// Redirects every request to the real share on its own port: another server.
CannedServer &redirectToShare()
{
    // Built at the first call, which happens inside a running test, and kept for the rest of the
    // run. Status 307 asks the client to repeat the same request at the given location, here the
    // share under its own port.
    static auto *server = new CannedServer("HTTP/1.1 307 Temporary Redirect\r\nLocation: "
        + WebdavShare::url().toUtf8() + "/\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    return *server;
}

} // namespace

// The account dialog against the real share: a refused connection, a refused login (401) and a
// redirect to another server each keep the dialog open with their message and store nothing; the
// right account is stored and the page says "已配置".
TEST_P(WebdavShareDialogTest, OnlyAnAccountTheShareAcceptsIsStored)
{
    const ShareCase &c = GetParam();
    const QString folder = WebdavShare::freshFolder();
    WebdavClient root(WebdavShare::url(), WebdavShare::user(), WebdavShare::password());
    waitFor(root.makeFolder(QLatin1Char('/') + folder));
    DataBackupPageVm *vm = pageVm();
    auto *dialog = new EditWebdavDialog(vm);
    auto completion = dialog->show();
    ASSERT_NE(openDialog<EditWebdavDialog>(), nullptr);
    // The fields are filled by hand as a user would do it; an empty password in the case is
    // replaced by the right one.
    dialog->hostField()->setText(c.address(folder));
    dialog->nameField()->setText(WebdavShare::user());
    dialog->passwordField()->setText(c.password.isEmpty() ? WebdavShare::password() : c.password);
    // Cleared just before confirming, so a notice found afterwards belongs to this attempt.
    toasts.clear();
    dialog->onConfirm();
    if (c.failure.isEmpty()) {
        // On success the dialog closes by itself, so its completion can be awaited directly. After
        // a failure it stays open and the completion would not end, which is why the other branch
        // calls dismiss() first.
        waitFor(std::move(completion));
        EXPECT_TRUE(vm->webdavConfigured());
        EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u'|').toStdString();
        return;
    }
    ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
    EXPECT_EQ(toasts.last(), c.failure);
    EXPECT_TRUE(dialog->isOpen()) << "the dialog stays open for correction";
    EXPECT_FALSE(kv().containsKey(QStringLiteral("WebDavConfig")));
    EXPECT_FALSE(vm->webdavConfigured());
    dialog->dismiss();
    waitFor(std::move(completion));
}

// Each failing case differs from the right account in one point, the address or the password. A
// refused connection and a redirect share the message "配置错误"; a wrong password has its own,
// "账号验证失败".
INSTANTIATE_TEST_SUITE_P(Backup, WebdavShareDialogTest,
    ::testing::Values(
        ShareCase {"rightAccount",
            [](const QString &folder) { return WebdavShare::url() + QLatin1Char('/') + folder; }, {}, {}},
        ShareCase {"refusedConnection",
            [](const QString &) {
                return QStringLiteral("http://127.0.0.1:%1/dav").arg(WebdavShare::refusedPort());
            },
            {}, QStringLiteral("配置错误")},
        ShareCase {"refusedLogin",
            [](const QString &folder) { return WebdavShare::url() + QLatin1Char('/') + folder; },
            QStringLiteral("wrong"), QStringLiteral("账号验证失败")},
        ShareCase {"redirectElsewhere", [](const QString &) { return redirectToShare().address(); }, {},
            QStringLiteral("配置错误")}),
    testkit::CaseName());

// Hundreds of snapshots on the share: all are listed, newest first, and the list shows a row each.
TEST_F(DataBackupPanelTest, HundredsOfSnapshotsOnTheShare)
{
    const QString folder = WebdavShare::freshFolder();
    const QString address = WebdavShare::url() + QLatin1Char('/') + folder;
    WebdavClient root(WebdavShare::url(), WebdavShare::user(), WebdavShare::password());
    waitFor(root.makeFolder(QLatin1Char('/') + folder + QStringLiteral("/墨岚创作")));
    // A second client, based at the new folder, so that upload paths start there, as they do for
    // the account stored below.
    WebdavClient share(address, WebdavShare::user(), WebdavShare::password());
    const QString local = path(QStringLiteral("out/one.bak"));
    touch(local, QDateTime::currentDateTime());
    constexpr int count = 300;
    // The same one-byte file is uploaded under 300 names. Numbers are padded to three digits, so 0
    // gives "快照_000.bak" and 299 gives "快照_299.bak".
    for (int i = 0; i < count; ++i)
        waitFor(share.upload(local, QStringLiteral("/墨岚创作/快照_%1.bak").arg(i, 3, 10, QLatin1Char('0'))));
    // The account has to be stored before the list starts, because the list finds the share
    // through it.
    DataBackupPageVm *page = pageVm();
    ASSERT_TRUE(
        waitFor(page->saveWebdav(WebdavConfig {address, WebdavShare::user(), WebdavShare::password()})));

    auto *list = new BackupFilesList(
        BackupFilesVm::webdav,
        [this](BackupFilesVm::Kind kind) { return new BackupFilesVm(kind, &network, &secrets); },
        window->window);
    list->start();
    ASSERT_TRUE(waitUntil([&] { return list->vm()->files().size() == count; }));
    QSet<QString> names;
    for (int i = 1; i < count; ++i) {
        // Equal times are allowed: several uploads can fall into the same second, and the share
        // need not report anything finer.
        EXPECT_GE(list->vm()->files()[i - 1].modifyTime, list->vm()->files()[i].modifyTime);
        EXPECT_TRUE(list->vm()->files()[i].isWebdav());
    }
    for (const BakFile &file : list->vm()->files())
        names << file.name;
    // A set drops duplicates, so 300 different names show that no file was listed twice in place
    // of another.
    EXPECT_EQ(names.size(), count);
    EXPECT_TRUE(names.contains(QStringLiteral("快照_299.bak")));
    EXPECT_EQ(list->list()->count(), count);
    delete list;
}

// A hostile share names its files "../../x.bak" and the like: the list keeps only plain snapshot
// names (a path is cut to its last part, a name with a separator or NUL is left out), and a file of
// such a name is refused before anything is written.
TEST_F(DataBackupPanelTest, HostileNamesFromTheShareAreRefusedBeforeAnythingIsWritten)
{
    QByteArray body = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">";
    const QByteArray folder = "/dav/%E5%A2%A8%E5%B2%9A%E5%88%9B%E4%BD%9C";
    // Eight entries, three of which are kept. The folder itself, ".." and "." name no file.
    // "..%2F..%2Fx.bak" decodes to "../../x.bak" and is cut to "x.bak". "%5C" is a backslash and
    // "%00" a NUL, and names holding them are dropped. "ok.bak" stays as it is, and ".bak" counts
    // as a name too.
    const QList<QByteArray> hrefs
        = {folder + "/", folder + "/ok.bak", folder + "/..%2F..%2Fx.bak", folder + "/..%5C..%5Cevil.bak",
            folder + "/nul%00.bak", folder + "/..", folder + "/.", folder + "/.bak"};
    for (const QByteArray &href : hrefs) {
        body += "<d:response><d:href>" + href
            + "</d:href><d:propstat><d:prop><d:getcontentlength>3</d:getcontentlength>"
              "<d:getlastmodified>Tue, 15 Dec 2026 06:00:00 GMT</d:getlastmodified>"
              "</d:prop></d:propstat></d:response>";
    }
    body += "</d:multistatus>";
    // The length is taken from the finished body, in bytes, so this must come after the last
    // append.
    CannedServer hostile("HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    DataBackupPageVm *page = pageVm();
    // Stored directly, since a server with one fixed answer cannot take part in a login test.
    waitFor(page->snapshot().setWebdavConfig(
        WebdavConfig {hostile.address(), QStringLiteral("u"), QStringLiteral("p")}));
    BackupFilesVm *files = filesVm(BackupFilesVm::webdav);
    ASSERT_TRUE(waitUntil([&] { return !files->files().isEmpty(); }));
    QStringList names;
    for (const BakFile &file : files->files())
        names << file.name;
    // The entries all carry the same date, so their order by time says nothing; sorting by name
    // gives a fixed one.
    names.sort();
    EXPECT_EQ(
        names, (QStringList {QStringLiteral(".bak"), QStringLiteral("ok.bak"), QStringLiteral("x.bak")}));

    // The entries of the home folder before the attempts, compared again after the loop to reveal
    // anything added there.
    const QStringList before = QDir(home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString &name : {QStringLiteral("../../x.bak"), QStringLiteral(".."),
             QStringLiteral("a/b.bak"), QStringLiteral("..\\x.bak"), QString(),
             QStringLiteral("x") + QChar(0) + QStringLiteral(".bak")}) {
        SCOPED_TRACE(name.toStdString());
        // Built by hand, because the list above would not deliver such names. This tests the check
        // made on recovery and export separately from the filtering of the list.
        const BakFile hostileFile {name, QStringLiteral("3 B"), QStringLiteral("/墨岚创作/") + name,
            QDateTime::currentDateTime(), false};
        toasts.clear();
        EXPECT_FALSE(waitFor(files->recover(hostileFile)));
        EXPECT_FALSE(
            waitFor(files->exportFile(hostileFile, [](QString, QString, QString) -> QCoro::Task<void> {
                // Reached only if the export gets as far as handing the file on, which must not
                // happen for these names.
                ADD_FAILURE() << "nothing is handed on";
                co_return;
            })));
        EXPECT_FALSE(toasts.isEmpty());
    }
    EXPECT_EQ(QDir(home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // The places where the first name would end up if it were simply joined to the cache folder,
    // and one level nearer to it.
    EXPECT_FALSE(QFile::exists(QDir(storage().cacheDir()).filePath(QStringLiteral("../../x.bak"))));
    EXPECT_FALSE(QFile::exists(QDir(storage().cacheDir()).filePath(QStringLiteral("../x.bak"))));
}

// A full disk while a snapshot is written: the failure is shown, no broken snapshot is left among the
// files, the earlier snapshot is untouched and the next snapshot works.
TEST_F(DataBackupPanelTest, AFullDiskWhileASnapshotIsTakenLosesNothing)
{
    const std::int64_t book = newBook(QStringLiteral("长篇"));
    QString text;
    // A fixed seed gives the same text in each run, and with it a comparable snapshot size.
    QRandomGenerator random(7);
    // As much as a chapter may hold, in characters no compression shrinks much.
    for (int i = 0; i < 100000; ++i)
        text += QChar(char16_t(0x4E00 + random.bounded(20000)));
    waitFor(chapterManager().createNewChapter(book, 0, QStringLiteral("第一章"), text, true, text.size()));
    DataBackupPageVm *page = pageVm();
    ASSERT_TRUE(waitFor(page->createSnapshot(QStringLiteral("之前"))));
    const QString before = QDir(snapshotDir()).filePath(QStringLiteral("之前.bak"));
    QFile earlier(before);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    const QByteArray earlierBytes = earlier.readAll();
    earlier.close();
    // Proves that the limit of 64 KiB below will be hit. With 20000 equally likely characters,
    // each carries about 14.3 bits, so 100000 of them need about 178000 bytes however well they
    // are packed, well above 131072.
    ASSERT_GT(earlierBytes.size(), 128 * 1024);
    toasts.clear();
    {
        // Stands in for the full disk: writing a file beyond 65536 bytes fails. The inner block
        // bounds the limit, so that the later snapshot can be written in full again.
        FileSizeLimit full(64 * 1024);
        if (!full.active())
            GTEST_SKIP() << "the file size limit cannot be set here";
        EXPECT_FALSE(waitFor(page->createSnapshot(QStringLiteral("满盘"))));
    }
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_NE(toasts.last(), QStringLiteral("快照创建成功"));
    // The complete list of files is compared, so a partly written snapshot under some other name
    // would be noticed too.
    EXPECT_EQ(QDir(snapshotDir()).entryList(QDir::Files), QStringList {QStringLiteral("之前.bak")})
        << "no broken snapshot and no leftover";
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), earlierBytes);
    // This snapshot holds the same long chapter, so its success shows that the failed attempt
    // blocks nothing afterwards.
    ASSERT_TRUE(waitFor(page->createSnapshot(QStringLiteral("之后"))));
    EXPECT_TRUE(QFile::exists(QDir(snapshotDir()).filePath(QStringLiteral("之后.bak"))));
}

// A cancelled folder picker says which folder was not chosen, in a notice that is not waited for.
TEST_F(DataBackupPanelTest, ACancelledFolderPickerSaysSo)
{
    auto *page = new DataBackupPage(
        [] {}, [this] { return new DataBackupPageVm(&network, &secrets); }, window->window);
    page->start();
    // Several buttons may carry the text "更换位置", and those hidden within the page are passed over.
    // value(0) yields null for an empty list, which the assertion below catches.
    auto *change = page->findChildren<QPushButton *>().value(0);
    for (QPushButton *button : page->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("更换位置") && button->isVisibleTo(page))
            change = button;
    }
    ASSERT_NE(change, nullptr);
    change->click();
    QFileDialog *picker = nullptr;
    // The picker appears some time after the click, so the condition both looks for it and keeps
    // the pointer once it is there.
    ASSERT_TRUE(waitUntil([&] { return (picker = page->findChild<QFileDialog *>()) != nullptr; }));
    // The same as pressing cancel in the picker; the notice must then name the snapshot folder.
    picker->reject();
    auto *prompt = openDialog<PromptDialog>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->titleLabel()->text(), QStringLiteral("操作未完成"));
    EXPECT_EQ(prompt->contentLabel()->text(), QStringLiteral("您未选择快照文件夹"));
    prompt->onConfirm();
    EXPECT_EQ(page->tutorialButton()->text(), QStringLiteral("WebDAV教程"));
    delete page;
}
