/*
 * Builds the random-name dialog: tabs on top, option panes at the left, a grid of drawn names at
 * the right. createChild makes the widgets, and each option button is recorded in _choices with a
 * test that tells whether it is selected. Clicks and typing only call view-model setters; the view
 * model answers with optionsChanged or namesChanged, and syncOptions or showNames then redraws
 * from its state. The widgets thus hold no truth of their own, and applyTheme runs last because
 * its colours depend on what is checked or filled in.
 */
#include "desktop/page/home/write/random_name/write_random_name_dialog.h"

#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/dialog_container.h"

#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int dialogWidth = 693;
constexpr int dialogHeight = 529;
constexpr int cellHeight = 40;
// Names per grid row; showNames splits each name's index by it.
constexpr int columns = 3;

DialogOptions randomNameOptions()
{
    return DialogOptions::ofWidth(dialogWidth);
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("RandomNameCaption"));
    return label;
}

QFrame *line(QFrame::Shape shape, QWidget *parent)
{
    auto *divider = new QFrame(parent);
    divider->setObjectName(QStringLiteral("RandomNameDivider"));
    divider->setFrameShape(shape);
    return divider;
}

} // namespace

WriteRandomNameDialog::WriteRandomNameDialog(QWidget *parent)
    : BaseDialog(randomNameOptions(), parent)
{ }

WriteRandomNameDialog::~WriteRandomNameDialog()
{
    disposeState();
}

// Completes when the new dialog's show task does, so a caller can wait for the dialog.
QCoro::Task<> WriteRandomNameDialog::showDialog()
{
    auto showing = (new WriteRandomNameDialog)->show();
    co_await std::move(showing);
}

// Finds a button by its label within the open pane. The pane matters because labels repeat: 西方 is
// both a country and a region, and 随机 occurs in four panes. Buttons recorded with a negative pane
// match everywhere, and an unknown label gives null.
QPushButton *WriteRandomNameDialog::option(const QString &text) const
{
    // Before createChild has made the stack the index is -1, which only the pane-independent
    // entries match.
    const int pane = _panes ? _panes->currentIndex() : -1;
    for (const Choice &c : _choices) {
        if (c.button->text() == text && (c.pane == pane || c.pane < 0))
            return c.button;
    }
    return nullptr;
}

// Makes an option button and records it for syncOptions, applyTheme and option(). onTap should
// change the view model, and selected should read the same option back. A checkable button toggles
// itself on a click, so clicking the selected 中国 first unchecks it; setCountry(1) then emits
// optionsChanged, and syncOptions checks it again.
QPushButton *WriteRandomNameDialog::choice(const QString &text, int pane, std::function<void()> onTap,
    std::function<bool(const WriteRandomNameDialogVm &)> selected, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("RandomNameOption"));
    button->setCheckable(true);
    button->setFixedHeight(30);
    button->setMinimumWidth(64);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    // The pane number is the tab the button sits on; the test is kept here and asked on every
    // sync.
    _choices.append({button, pane, std::move(selected)});
    return button;
}

QLineEdit *WriteRandomNameDialog::field(const QString &hint, int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setPlaceholderText(hint);
    edit->setMaxLength(maxLength);
    edit->setFixedSize(120, 30);
    return edit;
}

// The order of the panes is fixed by the tab numbers: syncOptions uses the tab as the stack's
// index. A new tab needs its name, its enum value and its pane at the same position.
QWidget *WriteRandomNameDialog::createChild()
{
    auto *root = new QWidget;
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(24, 0, 24, 0);
    tabRow->setSpacing(8);
    const QStringList names = WriteRandomNameDialogVm::tabNames();
    for (int i = 0; i < names.size(); ++i) {
        auto *tab = new QPushButton(names.at(i), root);
        tab->setObjectName(QStringLiteral("RandomNameTab"));
        tab->setCheckable(true);
        tab->setFlat(true);
        tab->setFixedHeight(36);
        // The index is captured by value, since each tab needs its own and the loop variable is
        // gone by the time of a click.
        connect(tab, &QPushButton::clicked, this, [this, i] { vm()->setTab(i); });
        tabRow->addWidget(tab);
        _tabs.append(tab);
    }
    tabRow->addStretch();
    column->addLayout(tabRow);
    column->addWidget(line(QFrame::HLine, root));

    auto *body = new QHBoxLayout;
    body->setContentsMargins(24, 16, 24, 24);
    body->setSpacing(16);
    auto *left = new QVBoxLayout;
    _panes = new QStackedWidget(root);
    _panes->setFixedWidth(300);
    _panes->addWidget(humanPane());
    _panes->addWidget(placePane());
    _panes->addWidget(gongFaPane());
    _panes->addWidget(powerPane());
    _panes->addWidget(new QWidget(_panes)); // 等级 has no options
    _panes->addWidget(zaXiangPane());
    left->addWidget(_panes, 1);
    // Goes through choice for its look and for option(), but belongs to no pane, hence -1, and is
    // never selected.
    QPushButton *create = choice(
        QStringLiteral("随机生成"), -1, [this] { vm()->reload(); },
        [](const WriteRandomNameDialogVm &) { return false; }, root);
    // Undoes what choice set: this button is an action, not an option. syncOptions skips it for
    // that reason, and applyTheme gives it the filled style.
    create->setCheckable(false);
    create->setObjectName(QStringLiteral("RandomNameCreate"));
    create->setFixedWidth(140);
    left->addWidget(create, 0, Qt::AlignLeft);
    body->addLayout(left);
    body->addWidget(line(QFrame::VLine, root));

    _gridBox = new QFrame(root);
    _gridBox->setObjectName(QStringLiteral("RandomNameGrid"));
    auto *boxLayout = new QVBoxLayout(_gridBox);
    boxLayout->setContentsMargins(4, 4, 4, 4);
    auto *scroll = new QScrollArea(_gridBox);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The host sits inside the scroll area and becomes the parent of the name cells, which
    // showNames reaches through the grid's parentWidget.
    auto *gridHost = new QWidget(scroll);
    _grid = new QGridLayout(gridHost);
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setSpacing(0);
    // Keeps a few rows together at the top instead of stretching them over the whole height.
    _grid->setAlignment(Qt::AlignTop);
    scroll->setWidget(gridHost);
    boxLayout->addWidget(scroll);
    body->addWidget(_gridBox, 1);
    column->addLayout(body, 1);
    auto *container = new DialogContainer(root, dialogHeight, 0, Qt::Alignment());
    container->setFixedWidth(dialogWidth);
    container->closeButton()->setOnPressed([this] { dismiss(); });
    return container;
}

// Countries, lengths and genders are numbered from 1 in the order of their labels, so the order of
// each list is part of its meaning: 日本, at index 1, is country 2.
QWidget *WriteRandomNameDialog::humanPane()
{
    auto *pane = new QWidget;
    auto *rows = new QVBoxLayout(pane);
    rows->setContentsMargins(0, 0, 0, 0);
    using Vm = WriteRandomNameDialogVm;
    rows->addWidget(caption(QStringLiteral("国家"), pane));
    auto *countries = new QHBoxLayout;
    const QStringList countryNames {QStringLiteral("中国"), QStringLiteral("日本"), QStringLiteral("西方")};
    for (int i = 0; i < countryNames.size(); ++i) {
        const int country = i + 1;
        countries->addWidget(choice(
            countryNames.at(i), Vm::human, [this, country] { vm()->setCountry(country); },
            [country](const Vm &m) { return m.country() == country; }, pane));
    }
    countries->addStretch();
    rows->addLayout(countries);

    rows->addWidget(caption(QStringLiteral("限定姓氏"), pane));
    auto *surnames = new QHBoxLayout;
    // Starts with the limit for country 1, the default; syncOptions changes it with the country.
    _surname = field(QStringLiteral("输入姓氏，可不填"), Vm::maxSurnameLength(1), pane);
    // The comparison stops an echo: text the view model already holds isn't sent back. This
    // matters for the surname, where a setter call also changes the mode.
    connect(_surname, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text != vm()->surname())
            vm()->setSurname(text);
    });
    surnames->addWidget(_surname);
    const QStringList lengths {QStringLiteral("单姓"), QStringLiteral("复姓")};
    for (int i = 0; i < lengths.size(); ++i) {
        const int mode = i + 1;
        QPushButton *button = choice(
            lengths.at(i), Vm::human, [this, mode] { vm()->setSurnameLength(mode); },
            [mode](const Vm &m) { return m.surnameMode() == mode; }, pane);
        surnames->addWidget(button);
        // Remembered apart from _choices because these two are also hidden for the other
        // countries.
        _chineseOnly.append(button);
    }
    surnames->addStretch();
    rows->addLayout(surnames);

    rows->addWidget(caption(QStringLiteral("性别"), pane));
    auto *genders = new QHBoxLayout;
    const QStringList genderNames {QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("随机")};
    for (int i = 0; i < genderNames.size(); ++i) {
        const int gender = i + 1;
        genders->addWidget(choice(
            genderNames.at(i), Vm::human, [this, gender] { vm()->setGender(gender); },
            [gender](const Vm &m) { return m.gender() == gender; }, pane));
    }
    genders->addStretch();
    rows->addLayout(genders);
    rows->addStretch();
    return pane;
}

QWidget *WriteRandomNameDialog::placePane()
{
    auto *pane = new QWidget;
    auto *rows = new QVBoxLayout(pane);
    rows->setContentsMargins(0, 0, 0, 0);
    using Vm = WriteRandomNameDialogVm;
    rows->addWidget(caption(QStringLiteral("位置"), pane));
    auto *regions = new QHBoxLayout;
    const QStringList regionNames {QStringLiteral("东方"), QStringLiteral("西方"), QStringLiteral("奇幻")};
    for (int i = 0; i < regionNames.size(); ++i) {
        const int region = i + 1;
        regions->addWidget(choice(
            regionNames.at(i), Vm::place, [this, region] { vm()->setRegion(region); },
            [region](const Vm &m) { return m.region() == region; }, pane));
    }
    regions->addStretch();
    rows->addLayout(regions);

    // The caption, field and button share one widget so that syncOptions can hide them together.
    _placeSuffixRow = new QWidget(pane);
    auto *suffixColumn = new QVBoxLayout(_placeSuffixRow);
    suffixColumn->setContentsMargins(0, 0, 0, 0);
    suffixColumn->addWidget(caption(QStringLiteral("限定后缀"), _placeSuffixRow));
    auto *suffixRow = new QHBoxLayout;
    _placeSuffix = field(QStringLiteral("输入后缀，可不填"), Vm::maxSuffixLength, _placeSuffixRow);
    connect(_placeSuffix, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text != vm()->placeSuffix())
            vm()->setPlaceSuffix(text);
    });
    suffixRow->addWidget(_placeSuffix);
    // Selected as long as no suffix is typed, so typing deselects it and clicking it empties the
    // field.
    suffixRow->addWidget(choice(
        QStringLiteral("随机"), Vm::place, [this] { vm()->randomPlaceSuffix(); },
        [](const Vm &m) { return !m.ownPlaceSuffix(); }, _placeSuffixRow));
    suffixRow->addStretch();
    suffixColumn->addLayout(suffixRow);
    rows->addWidget(_placeSuffixRow);
    rows->addStretch();
    return pane;
}

QWidget *WriteRandomNameDialog::gongFaPane()
{
    auto *pane = new QWidget;
    auto *rows = new QVBoxLayout(pane);
    rows->setContentsMargins(0, 0, 0, 0);
    using Vm = WriteRandomNameDialogVm;
    rows->addWidget(caption(QStringLiteral("功法类型"), pane));
    auto *types = new QHBoxLayout;
    const QStringList typeNames {
        QStringLiteral("玄幻招式"), QStringLiteral("奇幻魔法"), QStringLiteral("武侠招式")};
    for (int i = 0; i < typeNames.size(); ++i) {
        const int type = i + 1;
        types->addWidget(choice(
            typeNames.at(i), Vm::gongFa, [this, type] { vm()->setGongFaType(type); },
            [type](const Vm &m) { return m.gongFaType() == type; }, pane));
    }
    types->addStretch();
    rows->addLayout(types);
    // Type 0 lies outside the numbered types 1 to 3, so choosing it leaves all three buttons above
    // unchecked.
    rows->addWidget(choice(
                        QStringLiteral("随机"), Vm::gongFa, [this] { vm()->setGongFaType(0); },
                        [](const Vm &m) { return m.gongFaType() == 0; }, pane),
        0, Qt::AlignLeft);
    rows->addStretch();
    return pane;
}

// The suffix works as on the place pane, but is always visible and kept in its own view-model
// fields.
QWidget *WriteRandomNameDialog::powerPane()
{
    auto *pane = new QWidget;
    auto *rows = new QVBoxLayout(pane);
    rows->setContentsMargins(0, 0, 0, 0);
    using Vm = WriteRandomNameDialogVm;
    rows->addWidget(caption(QStringLiteral("限定后缀"), pane));
    auto *suffixRow = new QHBoxLayout;
    _powerSuffix = field(QStringLiteral("输入后缀，可不填"), Vm::maxSuffixLength, pane);
    connect(_powerSuffix, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text != vm()->powerSuffix())
            vm()->setPowerSuffix(text);
    });
    suffixRow->addWidget(_powerSuffix);
    suffixRow->addWidget(choice(
        QStringLiteral("随机"), Vm::power, [this] { vm()->randomPowerSuffix(); },
        [](const Vm &m) { return !m.ownPowerSuffix(); }, pane));
    suffixRow->addStretch();
    rows->addLayout(suffixRow);
    rows->addStretch();
    return pane;
}

QWidget *WriteRandomNameDialog::zaXiangPane()
{
    auto *pane = new QWidget;
    auto *rows = new QVBoxLayout(pane);
    rows->setContentsMargins(0, 0, 0, 0);
    using Vm = WriteRandomNameDialogVm;
    rows->addWidget(caption(QStringLiteral("内容类型"), pane));
    const QStringList kinds {QStringLiteral("仙禽异兽"), QStringLiteral("灵丹妙药"),
        QStringLiteral("西幻魔兽"), QStringLiteral("招式秘籍"), QStringLiteral("天材地宝"),
        QStringLiteral("武器法宝")};
    QHBoxLayout *row = nullptr;
    for (int i = 0; i < kinds.size(); ++i) {
        // Three kinds to a row: indexes 0 and 3 open a row, and 2 and 5 close one with a stretch,
        // so six kinds fill two rows exactly. With a number that isn't a multiple of three, the
        // last row would get no stretch.
        if (i % 3 == 0) {
            row = new QHBoxLayout;
            rows->addLayout(row);
        }
        const int kind = i + 1;
        row->addWidget(choice(
            kinds.at(i), Vm::zaXiang, [this, kind] { vm()->setZaXiangKind(kind); },
            [kind](const Vm &m) { return m.zaXiangKind() == kind; }, pane));
        if (i % 3 == 2)
            row->addStretch();
    }
    rows->addStretch();
    return pane;
}

// Expects the widgets of createChild to exist, because syncOptions uses the panes and fields
// directly.
void WriteRandomNameDialog::initState()
{
    BaseDialog::initState();
    connect(vm(), &WriteRandomNameDialogVm::optionsChanged, this, &WriteRandomNameDialog::syncOptions);
    connect(vm(), &WriteRandomNameDialogVm::namesChanged, this, &WriteRandomNameDialog::showNames);
    // The signals report only later changes. These two calls show the starting options and any
    // names that arrived before the connections were made.
    syncOptions();
    showNames();
}

// Brings every option widget in line with the view model. It runs on each option change,
// keystrokes included, so it must leave a field alone whose text already matches, or the cursor
// would jump while typing.
void WriteRandomNameDialog::syncOptions()
{
    const WriteRandomNameDialogVm &m = *vm();
    for (int i = 0; i < _tabs.size(); ++i)
        _tabs.at(i)->setChecked(i == m.tab());
    _panes->setCurrentIndex(m.tab());
    for (const Choice &c : std::as_const(_choices)) {
        // Checkable buttons take their state from their own test, which also undoes the toggle a
        // click has just made.
        if (c.button->isCheckable())
            c.button->setChecked(c.selected(m));
    }
    const bool chinese = m.country() == 1;
    // The surname lengths have no effect outside country 1, where draw passes mode 0.
    for (QWidget *button : std::as_const(_chineseOnly))
        button->setVisible(chinese);
    // Region 3, 奇幻, shows no suffix row. The text stays in the view model, so it is there again
    // when another region is chosen.
    _placeSuffixRow->setVisible(m.region() != 3);
    const auto syncField = [](QLineEdit *edit, const QString &text, int maxLength) {
        // Both calls below can change the text, and textChanged would carry that back into the
        // setters as if the user had typed it.
        const QSignalBlocker blocker(edit);
        // Set before the text, so that a longer limit is already in force when a longer text
        // arrives. Lowering it cuts the field's present text, which the comparison below then
        // sees.
        edit->setMaxLength(maxLength);
        if (edit->text() != text)
            edit->setText(text);
    };
    syncField(_surname, m.surname(), WriteRandomNameDialogVm::maxSurnameLength(m.country()));
    syncField(_placeSuffix, m.placeSuffix(), WriteRandomNameDialogVm::maxSuffixLength);
    syncField(_powerSuffix, m.powerSuffix(), WriteRandomNameDialogVm::maxSuffixLength);
    // Last, since the styles depend on the checked states and field texts set above.
    applyTheme();
}

// Replaces the whole grid with the names now in the view model; an empty list leaves it empty.
void WriteRandomNameDialog::showNames()
{
    // A deleted widget leaves its layout by itself, so the grid needs no clearing. The list must
    // be emptied too, because applyTheme walks it.
    qDeleteAll(_cells);
    _cells.clear();
    const QStringList &names = vm()->names();
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names.at(i);
        auto *cell = new QPushButton(name, _grid->parentWidget());
        cell->setObjectName(QStringLiteral("RandomNameCell"));
        cell->setFlat(true);
        cell->setFixedHeight(cellHeight);
        cell->setCursor(Qt::PointingHandCursor);
        // The name is captured as a copy, since the next draw replaces the list it came from.
        connect(cell, &QPushButton::clicked, this, [this, name] { copyName(name); });
        // Fills row by row: index 4 lands in row 1, column 1.
        _grid->addWidget(cell, i / columns, i % columns);
        _cells.append(cell);
    }
    applyTheme();
}

void WriteRandomNameDialog::copyName(const QString &name)
{
    QGuiApplication::clipboard()->setText(name);
    Toasts::showInfo(QStringLiteral("复制成功: ") + name);
}

// Style sheets are composed from the present state, not with state selectors, so this has to run
// again after each change of a checked button, a field's text or the cells, as well as on a theme
// change. Before createChild has run, the button lists are empty and the fields and the box are
// null, which the checks below allow for.
void WriteRandomNameDialog::applyTheme()
{
    BaseDialog::applyTheme();
    // QColor::name gives the #rrggbb form that style sheets read; any transparency is left out.
    const QString primary = themes::colorPrimary().name();
    const QString text = themes::colorText().name();
    const QString divider = themes::colorDivider().name();
    for (QPushButton *tab : std::as_const(_tabs)) {
        // A single arg fills both %1 places, so the text and the underline share the colour.
        tab->setStyleSheet(tab->isChecked()
                ? QStringLiteral("color:%1;font-size:16px;font-weight:bold;border:none;"
                                 "border-bottom:2px solid %1;")
                      .arg(primary)
                : QStringLiteral("color:%1;font-size:14px;border:none;").arg(text));
    }
    for (const Choice &c : std::as_const(_choices)) {
        // Filled means selected, or not selectable at all, which is how the draw button gets its
        // look.
        c.button->setStyleSheet(c.button->isChecked() || !c.button->isCheckable()
                ? QStringLiteral("color:white;background:%1;border-radius:4px;padding:0 8px;").arg(primary)
                : QStringLiteral("color:%1;border:1px solid %2;border-radius:4px;padding:0 8px;")
                      .arg(text, divider));
    }
    // A field that holds the author's own text has a border in the primary colour.
    for (QLineEdit *edit : {_surname, _placeSuffix, _powerSuffix}) {
        if (edit)
            edit->setStyleSheet(
                QStringLiteral("border:1px solid %1;border-radius:4px;padding:0 6px;color:%2;")
                    .arg(edit->text().isEmpty() ? divider : primary, text));
    }
    // The object-name selector limits the border to the box. A bare rule would pass to the widgets
    // inside and frame those as well.
    if (_gridBox)
        _gridBox->setStyleSheet(
            QStringLiteral("#RandomNameGrid{border:1px solid %1;border-radius:4px;}").arg(divider));
    // New cells come without a style, which is why showNames ends with a call to this method.
    for (QPushButton *cell : std::as_const(_cells))
        cell->setStyleSheet(QStringLiteral("color:%1;font-size:14px;border:none;").arg(text));
}
