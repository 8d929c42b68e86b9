/*
 * Collects the settings of a new race room and hands them to the view model, which decides whether
 * they can be used. Edits go from the inputs into the view model, and refresh brings its choices
 * and hints back to the buttons, placeholders and check box. The inputs are made in createBody and
 * must exist before initState fills them; edits reported before the state has started are ignored.
 */
#include "desktop/page/race/hall/spelling_create_dialog.h"

#include "desktop/page/race/hall/hall_parts.h"
#include "desktop/page/race/hall/selected_btn.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

SpellingCreateDialog::SpellingCreateDialog(std::optional<VipType> vip, QWidget *parent)
    : StandardDialog({QStringLiteral("取消"), QStringLiteral("创建")}, DialogOptions::ofWidth(460), parent)
    , _vip(vip)
{ }

SpellingCreateDialog::~SpellingCreateDialog()
{
    // Called here because virtual calls made from the base's destructor no longer reach this
    // class's overrides.
    disposeState();
}

QWidget *SpellingCreateDialog::createBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const auto heading
        = [column](const QString &text) { column->addWidget(HallParts::text(text, 14, std::nullopt, true)); };
    // Shared by the inputs: any edit copies all five texts, then checks the form again. Setting
    // one input from code can therefore overwrite the values of the others.
    const auto changed = [this](const QString &) {
        if (!isStarted())
            return;
        vm()->conditionEditing = _condition->text();
        vm()->maxPlayerEditing = _maxPlayer->text();
        vm()->roomNameEditing = _name->text();
        vm()->roomIntroEditing = _intro->text();
        vm()->passwordEditing = _password->text();
        toggleConfirm(vm()->checkCreatable());
    };

    heading(QStringLiteral("请选择赛事类型"));
    auto *types = new QHBoxLayout;
    _word = new SelectedBtn(QStringLiteral("字数赛"), [this] { vm()->setPlay(SpellingPlay::word); });
    _time = new SelectedBtn(QStringLiteral("时长赛"), [this] { vm()->setPlay(SpellingPlay::time); });
    types->addWidget(_word);
    types->addWidget(_time);
    types->addStretch();
    column->addLayout(types);

    heading(QStringLiteral("拼字目标"));
    // The box bounds the length, not the range: 20000 needs all five digits, and 99999 fits as
    // well.
    _condition = HallParts::digitsBox(QStringLiteral("500~20000字"), 5, changed);
    column->addWidget(_condition);
    heading(QStringLiteral("最大人数"));
    _maxPlayer = HallParts::digitsBox(QString(), 2, changed);
    column->addWidget(_maxPlayer);
    heading(QStringLiteral("房间名称"));
    _name = HallParts::textBox(QStringLiteral("默认显示用户名+的房间"), 20, changed);
    column->addWidget(_name);
    heading(QStringLiteral("房间介绍"));
    _intro = HallParts::textBox(QStringLiteral("该房间没有介绍"), 30, changed);
    column->addWidget(_intro);

    auto *sides = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(HallParts::text(QStringLiteral("房间密码"), 14, std::nullopt, true));
    _password = HallParts::digitsBox(QStringLiteral("6位数字"), 6, changed);
    left->addWidget(_password);
    auto *right = new QVBoxLayout;
    auto *autoRow = new QHBoxLayout;
    autoRow->addWidget(HallParts::text(QStringLiteral("自动开赛"), 14, std::nullopt, true));
    _repeat = new QCheckBox(QStringLiteral("循环"));
    // The box shows the form's value; a press asks the form, which may refuse.
    _repeat->setFocusPolicy(Qt::NoFocus);
    // A click has already flipped the box when this runs; refresh puts back the form's value if
    // the form refused. setChecked does not emit clicked, so this cannot loop.
    connect(_repeat, &QCheckBox::clicked, this, [this] {
        vm()->toggleRepeat();
        refresh();
    });
    autoRow->addWidget(_repeat);
    right->addLayout(autoRow);
    // The shared handler does not read this input, so its text is stored first and the check then
    // sees it. The refresh shows any effect on the repeat box.
    _autoStart = HallParts::digitsBox(QStringLiteral("5~60分钟后"), 2, [this, changed](const QString &text) {
        if (!isStarted())
            return;
        vm()->setAutoStartEditing(text);
        changed(text);
        refresh();
    });
    right->addWidget(_autoStart);
    sides->addLayout(left);
    sides->addLayout(right);
    column->addLayout(sides);
    column->addWidget(HallParts::text(
        QStringLiteral("*房间密码与自动开赛，未设置数值则不会开启"), 12, themes::colorTextDisable));
    return body;
}

void SpellingCreateDialog::initState()
{
    StandardDialog::initState();
    connect(vm(), &SpellingCreateDialogVm::changed, this, &SpellingCreateDialog::refresh);
    _maxPlayer->field()->setPlaceholderText(vm()->maxPlayerHint());
    // Both are copied before either input is set: if setting the name reports an edit, the shared
    // handler stores the still empty intro input over roomIntroEditing, and the saved intro would
    // be lost.
    const QString name = vm()->roomNameEditing;
    const QString intro = vm()->roomIntroEditing;
    _name->setText(name);
    _intro->setText(intro);
    refresh();
}

// Reads from the view model only, so it can be called after any change; the texts the user typed
// are left alone.
void SpellingCreateDialog::refresh()
{
    _word->setSelected(vm()->play() == SpellingPlay::word);
    _time->setSelected(vm()->play() == SpellingPlay::time);
    _condition->field()->setPlaceholderText(vm()->conditionHint());
    _repeat->setChecked(vm()->repeat());
}

void SpellingCreateDialog::onConfirm()
{
    // The creation runs detached, so this returns without waiting for its result.
    detachLogged(vm()->createSpellingRoom(), QStringLiteral("SpellingCreateDialog.onConfirm"));
}
