/*
 * Builds the backup settings once and then mirrors the view model into them: a click calls the
 * view model, and `rebuild` writes its state back into the boxes, labels and rows. The handlers
 * listen to signals that setChecked and setCurrentIndex do not send, so writing the state back
 * does not start another change. Used space is counted by detached coroutines that fill in their
 * label later. Creating a snapshot and setting up WebDAV are passed out as signals, and opening
 * the snapshot list goes through a callback.
 */
#include "desktop/page/home/write/backup/data_backup_page.h"

#include "tool/config/app_config.h"
#include "tool/route/routes.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "util/own_files.h"
#include "widget/dialog/confirm_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QPushButton *button(const QString &text, QWidget *parent)
{
    auto *made = new QPushButton(text, parent);
    made->setCursor(Qt::PointingHandCursor);
    return made;
}

QLabel *selectable(QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Paths can be long; wrapping keeps them from widening the page.
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void openFolder(const QString &folder)
{
    if (!folder.isEmpty())
        OwnFiles::launchAsUser([&folder] { return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
}

// A cancelled folder picker: the notice is not waited for.
void promptNotChosen(bool forSnapshots)
{
    auto *prompt = new PromptDialog(
        ConfirmDialog::Content {QStringLiteral("操作未完成"),
            QStringLiteral("您未选择") + (forSnapshots ? QStringLiteral("快照") : QStringLiteral("存稿"))
                + QStringLiteral("文件夹")},
        QStringLiteral("知道了"));
    detachLogged(prompt->show(), QStringLiteral("DataBackupPage.appPickDirectory"));
}

} // namespace

const QString DataBackupPage::webdavPasswordMissingText = QStringLiteral("已配置，密码需重新输入");

DataBackupPage::DataBackupPage(
    std::function<void()> openFiles, std::function<DataBackupPageVm *()> makeVm, QWidget *parent)
    : StateOf<DataBackupPageVm>(parent)
    , _openFiles(std::move(openFiles))
    , _makeVm(std::move(makeVm))
{ }

DataBackupPage::~DataBackupPage()
{
    // Done in this destructor, not left to the base, because the base destructor runs after the
    // members here are gone.
    disposeState();
}

BaseViewModel *DataBackupPage::createVM()
{
    return _makeVm ? _makeVm() : new DataBackupPageVm;
}

void DataBackupPage::initState()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 16, 24, 16);
    auto *heading = new QLabel(QStringLiteral("数据备份"), this);
    heading->setObjectName(QStringLiteral("backupHeading"));
    outer->addWidget(heading);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    auto *body = new QWidget(scroll);
    scroll->setWidget(body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(8);
    // Handlers that start work on the view model check this pointer first; it turns null when the
    // page is destroyed.
    QPointer<DataBackupPage> self(this);

    // Stored drafts.
    auto *stores = new QLabel(QStringLiteral("书籍存稿"), body);
    _headings << stores;
    column->addWidget(stores);
    _storeBox = new QCheckBox(QStringLiteral("开启自动存稿"), body);
    // The box flips on the click itself; the next `rebuild` sets it to what the view model really
    // holds.
    connect(_storeBox, &QCheckBox::clicked, this, [self] {
        if (self)
            detachLogged(self->vm()->toggleStore(), QStringLiteral("DataBackupPage.toggleStore"));
    });
    column->addWidget(_storeBox);
    // The location, space and buttons share one widget, so that a single call hides them while
    // automatic drafts are off.
    _storeRows = new QWidget(body);
    auto *storeColumn = new QVBoxLayout(_storeRows);
    storeColumn->setContentsMargins(0, 0, 0, 0);
    _storeDir = selectable(_storeRows);
    _storeSpace = new QLabel(_storeRows);
    storeColumn->addWidget(_storeDir);
    storeColumn->addWidget(_storeSpace);
    auto *storeButtons = new QHBoxLayout;
    auto *storeChange = button(QStringLiteral("更换位置"), _storeRows);
    connect(storeChange, &QPushButton::clicked, this, [this] { pickFolder(false); });
    auto *storeOpen = button(QStringLiteral("打开文件夹"), _storeRows);
    connect(storeOpen, &QPushButton::clicked, this, [this] {
        // There may be no draft location, in which case the button does nothing.
        if (vm()->storeDir())
            openFolder(vm()->storeDir()->dirPath);
    });
    storeButtons->addWidget(storeChange);
    storeButtons->addWidget(storeOpen);
    storeButtons->addStretch();
    storeColumn->addLayout(storeButtons);
    column->addWidget(_storeRows);

    // Snapshots.
    auto *snapshots = new QLabel(QStringLiteral("墨岚快照"), body);
    _headings << snapshots;
    column->addWidget(snapshots);
    _snapshotDir = selectable(body);
    _snapshotSpace = new QLabel(QStringLiteral("已用空间："), body);
    column->addWidget(_snapshotDir);
    column->addWidget(_snapshotSpace);
    auto *folderButtons = new QHBoxLayout;
    auto *snapshotChange = button(QStringLiteral("更换位置"), body);
    connect(snapshotChange, &QPushButton::clicked, this, [this] { pickFolder(true); });
    auto *snapshotOpen = button(QStringLiteral("打开文件夹"), body);
    connect(snapshotOpen, &QPushButton::clicked, this, [this] { openFolder(vm()->snapshotDir().dirPath); });
    folderButtons->addWidget(snapshotChange);
    folderButtons->addWidget(snapshotOpen);
    folderButtons->addStretch();
    column->addLayout(folderButtons);
    auto *snapshotButtons = new QHBoxLayout;
    _create = button(QStringLiteral("创建快照"), body);
    connect(_create, &QPushButton::clicked, this, &DataBackupPage::createRequested);
    _files = button(QStringLiteral("打开快照列表"), body);
    connect(_files, &QPushButton::clicked, this, [this] {
        if (_openFiles)
            _openFiles();
    });
    snapshotButtons->addWidget(_create);
    snapshotButtons->addWidget(_files);
    snapshotButtons->addStretch();
    column->addLayout(snapshotButtons);

    _autoBox = new QCheckBox(QStringLiteral("开启自动快照"), body);
    connect(_autoBox, &QCheckBox::clicked, this, [self](bool on) {
        // Switching on starts at `hours_1`; an interval chosen before switching off is not brought
        // back. Switching off is stored as the interval `never`, and `rebuild` derives the box
        // from that value alone.
        if (self)
            detachLogged(self->vm()->changeAutoSnapshot(on ? AutoSnapshot::hours_1 : AutoSnapshot::never),
                QStringLiteral("DataBackupPage.changeAutoSnapshot"));
    });
    column->addWidget(_autoBox);
    _intervalRow = new QWidget(body);
    auto *intervalLine = new QHBoxLayout(_intervalRow);
    intervalLine->setContentsMargins(0, 0, 0, 0);
    intervalLine->addWidget(new QLabel(QStringLiteral("备份频率"), _intervalRow));
    _interval = new QComboBox(_intervalRow);
    // The enum value is kept as item data, so `rebuild` can find the entry by value and the order
    // of the choices is free to change.
    for (AutoSnapshot value : auto_snapshot::choices())
        _interval->addItem(auto_snapshot::label(value), int(value));
    // `activated` comes from a user's choice; `currentIndexChanged` would also fire when `rebuild`
    // sets the index and would store the value again.
    connect(_interval, &QComboBox::activated, this, [self](int index) {
        if (!self)
            return;
        const auto value = AutoSnapshot(self->_interval->itemData(index).toInt());
        detachLogged(
            self->vm()->changeAutoSnapshot(value), QStringLiteral("DataBackupPage.changeAutoSnapshot"));
    });
    intervalLine->addWidget(_interval);
    intervalLine->addStretch();
    column->addWidget(_intervalRow);
    _keepRecent = new QCheckBox(QStringLiteral("仅保留最近20个快照"), body);
    connect(_keepRecent, &QCheckBox::clicked, this, [self](bool on) {
        if (self)
            detachLogged(self->vm()->changeKeepRecent(on), QStringLiteral("DataBackupPage.changeKeepRecent"));
    });
    column->addWidget(_keepRecent);
    auto *webdavLine = new QHBoxLayout;
    _webdav = new QLabel(body);
    _webdavButton = button(QStringLiteral("配置"), body);
    connect(_webdavButton, &QPushButton::clicked, this, &DataBackupPage::webdavRequested);
    webdavLine->addWidget(_webdav);
    webdavLine->addWidget(_webdavButton);
    webdavLine->addStretch();
    column->addLayout(webdavLine);
    _tutorial = button(QStringLiteral("WebDAV教程"), body);
    connect(_tutorial, &QPushButton::clicked, this, [] {
        detachLogged(
            Routes::launchOrTell(AppConfig::webdavTutorialUrl()), QStringLiteral("DataBackupPage.tutorial"));
    });
    column->addWidget(_tutorial, 0, Qt::AlignLeft);
    auto *note = new QLabel(
        QStringLiteral(
            "*创作数据备份默认备份至当前设备，完成WebDAV配置后将自动备份至网盘，手动清除WebDAV配置即可关闭"),
        body);
    note->setWordWrap(true);
    note->setObjectName(QStringLiteral("backupNote"));
    column->addWidget(note);
    column->addStretch();
    rebuild();
}

// The flag decides which location the choice goes to, true for snapshots and false for drafts, and
// also the wording of the notice after a cancel.
void DataBackupPage::pickFolder(bool forSnapshots)
{
    // Not modal on a nested loop: the picker answers through its signal.
    auto *picker = new QFileDialog(this);
    picker->setFileMode(QFileDialog::Directory);
    picker->setOption(QFileDialog::ShowDirsOnly);
    // Each call makes a new picker, and closed ones would otherwise pile up under the page.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<DataBackupPage> self(this);
    connect(picker, &QFileDialog::fileSelected, this, [self, forSnapshots](const QString &folder) {
        if (!self || folder.isEmpty())
            return;
        // Qt gives the folder with forward slashes; on Windows this turns C:/a/b into C:\a\b. The
        // same text then serves as path and as display.
        const QString path = QDir::toNativeSeparators(folder);
        if (forSnapshots)
            detachLogged(self->vm()->changeSnapshotDir(DirLocation {path, path}),
                QStringLiteral("DataBackupPage.changeSnapshotDir"));
        else
            detachLogged(self->vm()->changeStoreDir(DirLocation {path, path}),
                QStringLiteral("DataBackupPage.changeStoreDir"));
    });
    connect(picker, &QFileDialog::rejected, this, [forSnapshots] { promptNotChosen(forSnapshots); });
    picker->open();
}

// Recounts even when the folder is the same, unlike `rebuild`, which comes here only after the
// location has changed.
void DataBackupPage::refreshSnapshotDir()
{
    // Each count takes the next number and writes its text only if that is still the latest. If
    // count 1 of a slow folder ends after count 2 has begun, 1 is not 2 and its text is dropped.
    const quint64 job = ++_countJob;
    QPointer<DataBackupPage> self(this);
    // Parameters, not captures, carry the values over the wait: the lambda object ends with this
    // method, while the coroutine's frame lives on.
    auto count = [](QPointer<DataBackupPage> page, quint64 id, QString folder) -> QCoro::Task<void> {
        auto counting = DataBackupPageVm::usedSpace(folder);
        const QString text = co_await std::move(counting);
        // A newer count replaces this one.
        if (page && page->_countJob == id)
            page->_snapshotSpace->setText(text);
    };
    detachLogged(count(self, job, vm()->snapshotDir().dirPath), QStringLiteral("DataBackupPage.calcSize"));
}

void DataBackupPage::rebuild()
{
    BaseState::rebuild();
    if (!_storeBox || !vm())
        return;
    DataBackupPageVm *model = vm();
    _storeBox->setChecked(model->storeEnable());
    _storeRows->setVisible(model->storeEnable());
    // Without a draft location an error text stands in its place, and the space line is hidden
    // since there is nothing to count.
    _storeDir->setText(model->storeDir() ? model->storeDir()->display : QStringLiteral("存稿位置错误"));
    _storeSpace->setVisible(model->storeDir().has_value());
    if (model->storeDir()) {
        QPointer<QLabel> label(_storeSpace);
        // Counted again at each rebuild that has a location, with the label guarded because the
        // page may close before the count ends. The old text stays until then.
        auto count = [](QPointer<QLabel> target, QString folder) -> QCoro::Task<void> {
            auto counting = DataBackupPageVm::usedSpace(folder);
            const QString text = co_await std::move(counting);
            if (target)
                target->setText(text);
        };
        detachLogged(count(label, model->storeDir()->dirPath), QStringLiteral("DataBackupPage.storeSize"));
    }
    _snapshotDir->setText(model->snapshotDir().display);
    // Path and display are joined into one key, so a change of either starts a count and other
    // rebuilds do not. Counting is thus not repeated when, say, just a checkbox changes.
    if (_countedFolder != model->snapshotDir().dirPath + QLatin1Char('|') + model->snapshotDir().display) {
        _countedFolder = model->snapshotDir().dirPath + QLatin1Char('|') + model->snapshotDir().display;
        refreshSnapshotDir();
    }
    const bool automatic = model->autoSnapshot() != AutoSnapshot::never;
    _autoBox->setChecked(automatic);
    _intervalRow->setVisible(automatic);
    // `findData` gives -1 for a value that is not among the choices; the box then keeps its
    // earlier entry.
    const int index = _interval->findData(int(model->autoSnapshot()));
    if (index >= 0)
        _interval->setCurrentIndex(index);
    _keepRecent->setChecked(model->keepRecent());
    // A missing password is told apart within the configured state, so WebDAV still counts as set
    // up and the text asks for the password again.
    if (!model->webdavConfigured())
        _webdav->setText(QStringLiteral("未配置WebDAV"));
    else
        _webdav->setText(
            model->webdavPasswordMissing() ? webdavPasswordMissingText : QStringLiteral("已配置"));
}

void DataBackupPage::applyTheme()
{
    // `name` gives #rrggbb without alpha, which is the form put into the style sheets below.
    const QString text = themes::colorText().name();
    // Found by object name; before `initState` has run the search gives null and the heading is
    // left alone.
    if (auto *heading = findChild<QLabel *>(QStringLiteral("backupHeading")))
        heading->setStyleSheet(QStringLiteral("color:%1;font-size:18px;font-weight:bold;").arg(text));
    for (QLabel *label : std::as_const(_headings))
        label->setStyleSheet(QStringLiteral("color:%1;font-size:14px;font-weight:bold;").arg(text));
    if (auto *note = findChild<QLabel *>(QStringLiteral("backupNote")))
        note->setStyleSheet(
            QStringLiteral("color:%1;font-size:12px;").arg(themes::colorTextDisable().name()));
}
