/*
 * Shows the backgrounds an author can choose, stores a choice at once and then builds the whole
 * tab again from the stored setting. rebuild() lays out the fixed choices synchronously and starts
 * loadCustom(), which reads the own pictures and hands them to fillCustom() for the space kept
 * free for them. Clicks start detached coroutines that may outlive the tab, so these hold a
 * QPointer to it and test it after waiting. Tiles and circles are entered in _choices as they are
 * made, and the value read into _current decides which one is checked.
 */
#include "desktop/page/home/write/setting/tab_background.h"

#include "desktop/page/home/bookshelf/image_crop_page.h"
#include "desktop/page/home/bookshelf/shelf_menu.h"
#include "desktop/page/home/write/setting/notify_write_setting_change.h"
#include "desktop/page/home/write/setting/write_setting_effect_dialog.h"
#include "entity/vip_type.h"
#include "module/account/master.h"
#include "module/write/write_setting.h"
#include "page/base_view_model.h"
#include "tool/route/routes.h"
#include "tool/storage/file_dialogs.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/dialog/mobile_prompts.h"
#include "widget/display/themed_text.h"
#include "widget/scaffold/app_setup_container.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int gridWidth = 324;
constexpr int gridSpacing = 12;
// Three tiles and two gaps fill the grid exactly: (324 - 24) / 3 = 100 wide, and 100 * 3 / 5 = 60
// high. The division is in integers, so other grid widths may leave a few pixels over.
constexpr int tileWidth = (gridWidth - 2 * gridSpacing) / 3;
constexpr int tileHeight = tileWidth * 3 / 5;
constexpr int circleRadius = 13;

// The tick is placed relative to its centre, 10 wide and 7 high, so tiles and circles can share it
// whatever their size.
void drawCheck(QPainter &painter, QPointF centre, QColor colour)
{
    QPainterPath tick;
    tick.moveTo(centre + QPointF(-5, 0));
    tick.lineTo(centre + QPointF(-1.5, 3.5));
    tick.lineTo(centre + QPointF(5, -3.5));
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
}

// A picture tile of the grids (5 : 3): the picture cover-fitted under the theme's picture veil and
// rounded by 4, with a check mark while it is the background; or the add tile with its plus.
class PictureTile : public StableBtn
{
public:
    PictureTile(QImage picture, bool checked, std::function<void()> onPressed,
        std::function<void(QPoint)> onMenu = {})
        : _picture(std::move(picture))
        , _checked(checked)
        , _onMenu(std::move(onMenu))
    {
        setFixedSize(tileWidth, tileHeight);
        setFeedbackRadius(4);
        setOnPressed(std::move(onPressed));
    }
    // The add tile; grey and inert when `enabled` is false.
    static PictureTile *adding(bool enabled, std::function<void()> onPressed)
    {
        // A disabled add tile gets an empty function instead of the handler. paintContent() asks
        // hasAction() for the same fact and picks the grey colour from it, so look and behaviour
        // cannot disagree.
        auto *tile = new PictureTile({}, false, enabled ? std::move(onPressed) : std::function<void()>());
        tile->_add = true;
        tile->setAccessibleName(QStringLiteral("添加背景"));
        return tile;
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // The right button is taken before the base class sees it, so opening the menu does not
        // also start a press of the tile. Tiles without a menu handler, such as the built-in
        // pictures, pass the event on.
        if (event->button() == Qt::RightButton && _onMenu) {
            _onMenu(event->globalPosition().toPoint());
            event->accept();
            return;
        }
        StableBtn::mousePressEvent(event);
    }

    void paintContent(QPainter &painter) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Half a pixel inwards on each side puts the 1-wide outline on whole pixels and keeps it
        // inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (_add) {
            const QColor colour = hasAction() ? themes::colorText() : themes::colorTextDisable();
            painter.setPen(QPen(themes::colorDialogDivider(), 1));
            painter.drawRoundedRect(box, 4, 4);
            painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
            const QPointF c = box.center();
            painter.drawLine(c + QPointF(-9, 0), c + QPointF(9, 0));
            painter.drawLine(c + QPointF(0, -9), c + QPointF(0, 9));
            return;
        }
        QPainterPath clip;
        clip.addRoundedRect(box, 4, 4);
        painter.setClipPath(clip);
        if (!_picture.isNull()) {
            // Scales the picture until it covers the box, then centres it and lets the clip cut
            // what sticks out. A 200 x 200 picture in the 99 x 59 box becomes 99 x 99, losing 20
            // at the top and 20 at the bottom. A null picture is skipped, which leaves the veil
            // and the check mark.
            const QSizeF size = QSizeF(_picture.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
            painter.drawImage(target, _picture);
        }
        if (const std::optional<QColor> veil = themes::imageVeil())
            painter.fillRect(box, *veil);
        // Drawn after the veil so that the veil does not dim the tick; the dark layer keeps white
        // readable on a light picture.
        if (_checked) {
            painter.fillRect(box, QColor(0, 0, 0, 60));
            drawCheck(painter, box.center(), Qt::white);
        }
    }

private:
    QImage _picture;
    bool _checked;
    bool _add = false;
    std::function<void(QPoint)> _onMenu;
};

// A circle of the colour box (radius 13): filled with its colour through the night layer, or for
// the empty text (no background) in the page colour with a border.
class BackgroundColorCircle : public StableBtn
{
public:
    BackgroundColorCircle(QString value, bool checked, std::function<void()> onPressed)
        : _value(std::move(value))
        , _checked(checked)
    {
        // The side is 2 * 13 + 2 = 28; painting insets it by 1 all round, which gives a circle 26
        // across with room for its border.
        setFixedSize(2 * circleRadius + 2, 2 * circleRadius + 2);
        setFeedbackRadius(circleRadius);
        setOnPressed(std::move(onPressed));
        setAccessibleName(_value.isEmpty() ? QStringLiteral("无背景") : _value);
    }

protected:
    void paintContent(QPainter &painter) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (_value.isEmpty()) {
            painter.setPen(QPen(themes::colorDialogDivider(), 1));
            painter.setBrush(themes::colorBackground());
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(themes::colorLayer(QColor::fromString(_value)));
        }
        painter.drawEllipse(circle);
        // White would be lost on the page colour of the empty choice in a light theme, so that one
        // is ticked in the primary colour.
        if (_checked)
            drawCheck(painter, circle.center(), _value.isEmpty() ? themes::colorPrimary() : Qt::white);
    }

private:
    QString _value;
    bool _checked;
};

QWidget *divider()
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(20, 12, 20, 12);
    auto *line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    ThemedText::followColour(line, QPalette::Window, themes::colorDialogDivider);
    row->addWidget(line);
    return holder;
}

// Fills the grid row by row, three to a row: index 4 lands in row 1, column 1. Adding a tile to
// the layout also gives it the grid as parent, so the grid deletes it.
QWidget *tileGrid(const QList<QWidget *> &tiles)
{
    auto *grid = new QWidget;
    grid->setFixedWidth(gridWidth);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(gridSpacing);
    for (int i = 0; i < tiles.size(); ++i)
        layout->addWidget(tiles.at(i), i / 3, i % 3);
    return grid;
}

} // namespace

// The first entry is the empty text, which stands for no background. It goes through the same path
// as the colours: it is stored, compared with the current value and listed in _choices.
const QStringList &TabBackground::colorRow1()
{
    static const QStringList colours
        = {QString(), QStringLiteral("#FFF1F5FA"), QStringLiteral("#FFEDF7F8"), QStringLiteral("#FFDFF4EF"),
            QStringLiteral("#FFC5E1E4"), QStringLiteral("#FFC6DFC8"), QStringLiteral("#FFC9DEF0")};
    return colours;
}

const QStringList &TabBackground::colorRow2()
{
    static const QStringList colours = {QStringLiteral("#FFDDDFEF"), QStringLiteral("#FFF4E9EE"),
        QStringLiteral("#FFF3DEDE"), QStringLiteral("#FFE5D5C1"), QStringLiteral("#FFF1E0CC"),
        QStringLiteral("#FFF5EEE3"), QStringLiteral("#FFF0F2F4")};
    return colours;
}

const QStringList &TabBackground::builtInPictures()
{
    static const QStringList names = {QStringLiteral("write_background1"),
        QStringLiteral("write_background2"), QStringLiteral("write_background3"),
        QStringLiteral("write_background4"), QStringLiteral("write_background5")};
    return names;
}

QString TabBackground::sampleOf(const QString &name)
{
    return QStringLiteral(":/assets/images/book/") + name + QStringLiteral("_sample.jpg");
}

TabBackground::TabBackground(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _content = new QWidget;
    _column = new QVBoxLayout(_content);
    _column->setContentsMargins(0, 0, 16, 0);
    _column->setSpacing(0);
    scroll->setWidget(_content);
    // The dialog's own panel shows through (the scroll area fills what it is given unless told).
    scroll->viewport()->setAutoFillBackground(false);
    _content->setAutoFillBackground(false);
    outer->addWidget(scroll);
    _menu = new ShelfMenu(this);
    rebuild();
}

TabBackground::~TabBackground() = default;

// Finds the first button entered for the value. Own pictures are entered by fillCustom(), so their
// paths give nullptr until loading has finished, and the returned pointer is good only until the
// next rebuild.
StableBtn *TabBackground::choice(const QString &value) const
{
    for (const auto &[chosen, button] : _choices) {
        if (chosen == value)
            return button;
    }
    return nullptr;
}

// Compares with the value read at the last rebuild, not with the setting as it is now. Without a
// background the result holds one empty string and is not an empty list.
QStringList TabBackground::checked() const
{
    QStringList values;
    for (const auto &entry : _choices) {
        if (entry.first == _current)
            values << entry.first;
    }
    return values;
}

// Reads the setting first, since the checks below compare with _current, and clears the pointers
// to the old widgets before those go. _custom keeps the previous list until fillCustom() replaces
// it. The final step starts the loading under a new generation number, which makes a load still
// running from an earlier build drop its result.
void TabBackground::rebuild()
{
    _current = WriteSetting::background();
    _choices.clear();
    _add = nullptr;
    _customGrid = nullptr;
    _night = nullptr;
    _loaded = false;
    // takeAt() hands over the layout item, which is deleted here, while its widget still belongs
    // to _content. The widget goes through deleteLater() because the click that led here may still
    // be running inside it; hiding it keeps it off the screen until then.
    while (QLayoutItem *item = _column->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }

    QPointer<TabBackground> self(this);
    _night = new AppCheckboxText(
        QStringLiteral("使用纯黑背景"), WriteSetting::isNightBackground(), [self](bool value) {
            // The tab and the value are passed as parameters, which are copied into the
            // coroutine's frame. Captures would live in this local lambda and be gone when the
            // coroutine resumes.
            auto storing = [](QPointer<TabBackground> tab, bool night) -> QCoro::Task<> {
                // The setting is awaited before the rebuild because the rebuild reads it again.
                // The writing page is told even if the tab was closed meanwhile, as the setting
                // has changed all the same.
                auto writing = WriteSetting::isNightBackground(night);
                co_await std::move(writing);
                if (tab)
                    tab->rebuild();
                notifyWriteSettingChange();
            };
            detachLogged(storing(self, value), QStringLiteral("TabBackground.night"));
        });
    _column->addWidget(new AppSetupContainer(QStringLiteral("夜间模式背景"), alignRadioOrCheckbox(_night),
        {.centerName = true, .centerRow = true}));
    _column->addWidget(divider());

    // The own pictures show once the folder is read.
    _customGrid = new QWidget;
    _customGrid->setFixedWidth(gridWidth);
    // An empty layout holds the place of the own pictures between the other rows; fillCustom()
    // later adds a single grid to it.
    new QVBoxLayout(_customGrid);
    _customGrid->layout()->setContentsMargins(0, 0, 0, 0);
    _column->addWidget(new AppSetupContainer(
        QStringLiteral("自定义背景"), _customGrid, {.hint = QStringLiteral("最多8个，右键删除")}));
    _column->addWidget(divider());

    auto *colours = new QWidget;
    colours->setFixedSize(318, 100);
    // The sheet below selects by this name, so the border goes to the box alone and is not
    // inherited by the circles in it.
    colours->setObjectName(QStringLiteral("ColourBox"));
    colours->setAttribute(Qt::WA_StyledBackground);
    ThemedText::followSheet(colours, [] {
        return QStringLiteral("#ColourBox { border: 1px solid %1; border-radius: 6px; }")
            .arg(themes::colorDialogDivider().name(QColor::HexArgb));
    });
    auto *rows = new QVBoxLayout(colours);
    rows->setContentsMargins(12, 12, 12, 12);
    for (const QStringList *line : {&colorRow1(), &colorRow2()}) {
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        // Stretches go between the circles and not at the ends. Seven circles of 28 take 196 of
        // the 294 pixels inside the margins, and the six gaps share the other 98.
        for (int i = 0; i < line->size(); ++i) {
            const QString value = line->at(i);
            if (i > 0)
                row->addStretch();
            auto *circle = new BackgroundColorCircle(value, value == _current, [this, value] {
                detachLogged(selectBackground(value), QStringLiteral("TabBackground.colour"));
            });
            _choices.append({value, circle});
            row->addWidget(circle);
        }
        rows->addLayout(row);
    }
    _column->addWidget(new AppSetupContainer(QStringLiteral("纯色背景"), colours, {}));
    _column->addWidget(divider());

    QList<QWidget *> samples;
    for (const QString &name : builtInPictures()) {
        auto *tile = new PictureTile(QImage(sampleOf(name)), name == _current,
            [this, name] { detachLogged(selectBackground(name), QStringLiteral("TabBackground.builtIn")); });
        tile->setAccessibleName(name);
        _choices.append({name, tile});
        samples << tile;
    }
    _column->addWidget(new AppSetupContainer(QStringLiteral("官方默认背景"), tileGrid(samples), {}));
    _column->addSpacing(100);
    _column->addStretch();

    detachLogged(loadCustom(++_generation), QStringLiteral("TabBackground.loadCustom"));
}

// Lists the own pictures, decodes small copies of them and shows them if this build is still the
// latest. The tab may be deleted or rebuilt during either wait, so self is tested before
// _generation, which is a member and must not be read from a deleted tab.
QCoro::Task<> TabBackground::loadCustom(int generation)
{
    QPointer<TabBackground> self(this);
    auto listing = WriteSetting::getCustomBackgrounds();
    const QStringList files = co_await std::move(listing);
    auto reading = [files] {
        QList<QImage> thumbnails;
        for (const QString &file : files) {
            QImageReader reader(file);
            const QSize size = reader.size();
            // Asks the reader for a copy at twice the tile size, covering 200 x 120, so large
            // photographs are not kept in full: 4000 x 3000 is read as 200 x 150. If the size
            // cannot be told beforehand, the picture is read as it is.
            if (size.isValid())
                reader.setScaledSize(
                    size.scaled(tileWidth * 2, tileHeight * 2, Qt::KeepAspectRatioByExpanding));
            // A failed read adds a null image instead of skipping the file, which keeps both lists
            // in step. Its tile stays empty but can still be chosen or deleted.
            thumbnails << reader.read();
        }
        return thumbnails;
    };
    const QList<QImage> thumbnails = co_await runInBackground(std::move(reading));
    // A newer build reads the folder again.
    if (!self || generation != _generation)
        co_return;
    fillCustom(files, thumbnails);
}

// Runs once for each rebuild at most, since it appends to _choices and adds a grid to the holder
// without removing an earlier one. `files` and `thumbnails` are matched by index; value(i) gives a
// null image if one is missing. loaded() is emitted last, when _choices and _custom are complete.
void TabBackground::fillCustom(const QStringList &files, const QList<QImage> &thumbnails)
{
    _custom = files;
    QList<QWidget *> tiles;
    _add = PictureTile::adding(files.size() < maxCustom, [this] { onAdd(); });
    tiles << _add;
    for (int i = 0; i < files.size(); ++i) {
        // The path is copied because the handlers below run long after `files` has gone.
        const QString file = files.at(i);
        auto *tile = new PictureTile(
            thumbnails.value(i), file == _current,
            [this, file] { detachLogged(selectBackground(file), QStringLiteral("TabBackground.custom")); },
            [this, file](QPoint at) { showDeleteMenu(file, at); });
        tile->setAccessibleName(file);
        _choices.append({file, tile});
        tiles << tile;
    }
    _customGrid->layout()->addWidget(tileGrid(tiles));
    _loaded = true;
    emit loaded();
}

void TabBackground::onAdd()
{
    if (_custom.size() >= maxCustom)
        return;
    // The free level may add while fewer than two pictures exist; other levels go on to the limit
    // of eight. With two pictures a free author gets the upgrade question, and a member gets the
    // file picker.
    if (_custom.size() < freeCustom || VipType::fromLevel(Master::vipTypeValue()).value() != VipType::free) {
        detachLogged(pickImage(), QStringLiteral("TabBackground.pickImage"));
        return;
    }
    StandardDialogOptions options;
    options.btnConfirm = QStringLiteral("开通会员");
    // The dialog comes in as a parameter and the tab is not used at all, so the question can be
    // answered after the tab is gone.
    auto asking = [](ConfirmDialog *dialog) -> QCoro::Task<> {
        auto answering = dialog->showSafe();
        const bool upgrade = co_await std::move(answering);
        if (upgrade) {
            auto prompting = MobilePrompts::showVipUpgrade();
            co_await std::move(prompting);
        }
    };
    detachLogged(
        asking(new ConfirmDialog({limitTitle, limitText}, options)), QStringLiteral("TabBackground.limit"));
}

// `value` is taken by copy because the rebuild destroys the tile or circle whose handler supplied
// it. Storing comes first, since the rebuild marks whatever the setting then holds.
QCoro::Task<> TabBackground::selectBackground(QString value)
{
    QPointer<TabBackground> self(this);
    auto storing = WriteSetting::background(value);
    co_await std::move(storing);
    if (self)
        rebuild();
    notifyWriteSettingChange();
}

// Runs rounds of picking, cropping and previewing until a round ends with a background or is given
// up. _picking turns away a second call while one is open. Every way out of the loop is a break,
// so the flag is cleared in one place below, provided the tab still exists.
QCoro::Task<> TabBackground::pickImage()
{
    if (_picking)
        co_return;
    _picking = true;
    QPointer<TabBackground> self(this);
    const QStringList images {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("bmp"), QStringLiteral("webp")};
    QString chosen;
    // "重新选图" starts again with the picker.
    for (;;) {
        FileDialogs *dialogs = FileDialogs::installed();
        if (!dialogs) {
            Toasts::showFail(QStringLiteral("图片选择失败"));
            break;
        }
        std::optional<QStringList> picked;
        try {
            auto picking = dialogs->openFiles(images, false);
            picked = co_await std::move(picking);
        } catch (const AppException &error) {
            Toasts::showFail(error.message());
            break;
        }
        // An empty optional or an empty list both mean that no file was picked, which ends the
        // attempt without a message.
        if (!self || !picked || picked->isEmpty())
            break;
        if (!Routes::canRouteTo(ImageCropPage::route)) {
            Toasts::showFail(QStringLiteral("图片裁剪暂时无法使用"));
            break;
        }
        auto cropping = ImageCropPage::goTo(ImageCropPageData::make(picked->first(), std::nullopt));
        const std::optional<QString> cropped = co_await std::move(cropping);
        if (!self || !cropped)
            break;
        StandardDialogOptions options;
        options.btnCancel = QStringLiteral("重新选图");
        options.btnConfirm = QStringLiteral("使用");
        auto *dialog = new WriteSettingEffectDialog(*cropped, options);
        auto showing = dialog->show();
        // The result has three meanings: an invalid variant ends the attempt, an empty string
        // starts another round, and other text is the background to select.
        const QVariant result = co_await std::move(showing);
        // The cropped copy in the cache has served its turn.
        auto dropping = [file = *cropped] { QFile::remove(file); };
        // The removal is started before the result is looked at, so it happens for a cancelled or
        // repeated round too. The lambda has its own copy of the path, as `cropped` ends with the
        // round.
        detachLogged(runInBackground(std::move(dropping)), QStringLiteral("TabBackground.dropCrop"));
        if (!self || !result.isValid())
            break;
        chosen = result.toString();
        if (!chosen.isEmpty())
            break;
    }
    if (!self)
        co_return;
    // Cleared before the selection is awaited, so a new pick is possible while the setting is
    // being stored.
    _picking = false;
    if (!chosen.isEmpty()) {
        auto selecting = selectBackground(chosen);
        co_await std::move(selecting);
    }
}

void TabBackground::showDeleteMenu(const QString &path, QPoint globalPosition)
{
    MenuData data;
    // The path is captured by copy because the entry is chosen after this function has returned.
    // The menu is a child of the tab and not part of the column, so a rebuild leaves it in place.
    data.items.append({QStringLiteral("删除背景"), std::nullopt, std::nullopt, _menu->closing([this, path] {
                           detachLogged(deleteBackground(path), QStringLiteral("TabBackground.delete"));
                       })});
    _menu->show(data, globalPosition);
}

// Removes the file and brings the tab back in line with the folder. After a failure the rebuild
// still follows, so the tiles show what is really there.
QCoro::Task<> TabBackground::deleteBackground(QString path)
{
    QPointer<TabBackground> self(this);
    auto removing = [path] { return QFile::remove(path); };
    const bool removed = co_await runInBackground(std::move(removing));
    if (!removed)
        Toasts::showFail(QStringLiteral("背景删除失败"));
    if (!self)
        co_return;
    // selectBackground() stores the empty value, rebuilds the tab and tells the writing page, so
    // returning here avoids building twice.
    if (path == WriteSetting::background()) {
        auto clearing = selectBackground(QString());
        co_await std::move(clearing);
        co_return;
    }
    rebuild();
}
