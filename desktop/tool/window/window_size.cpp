/*
 * Keeps the main window's size and its minimum in the settings and works out where the window
 * opens. The size is stored as text, and text that cannot be read falls back to the default size.
 * At start the loaded size, the minimum in force and the primary screen's free area are brought
 * together in place(). Switching the minimum changes both the setting and the live window.
 */
#include "desktop/tool/window/window_size.h"

#include "tool/storage/local_value_storage.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <charconv>

namespace {

const QString kWindowSize = QStringLiteral("WindowSize");
const QString kWindowMinimum = QStringLiteral("WindowMinimum");

QString shortest(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // Whole numbers come out bare, so 1036 becomes "1036.0". An exponent form such as "1e+30"
    // stays as it is, and the letters n and i catch "nan" and "inf".
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))
        && !text.contains(QLatin1Char('n')) && !text.contains(QLatin1Char('i')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QString WindowSizes::format(QSizeF size)
{
    return shortest(size.width()) + QLatin1Char('x') + shortest(size.height());
}

std::optional<QSizeF> WindowSizes::parse(const QString &text)
{
    // Pieces after the second are ignored: "1036x729x5" reads as 1036 by 729. Zero and negative
    // numbers pass here; place() raises them to the minimum.
    const QStringList pieces = text.split(QLatin1Char('x'));
    if (pieces.size() < 2)
        return std::nullopt;
    bool okWidth = false;
    bool okHeight = false;
    const double width = pieces.at(0).trimmed().toDouble(&okWidth);
    const double height = pieces.at(1).trimmed().toDouble(&okHeight);
    if (!okWidth || !okHeight || !qIsFinite(width) || !qIsFinite(height))
        return std::nullopt;
    return QSizeF(width, height);
}

QSizeF WindowSizes::loadWindowSize()
{
    return parse(kv().readString(kWindowSize, QString())).value_or(defaultSize);
}

QRect WindowSizes::place(QSizeF saved, QSize minimum, QRect available)
{
    // A size saved on a larger screen shrinks to this one (bounded before it is made whole, so an
    // absurd stored number cannot overflow). The minimum wins over a smaller saved size but not over
    // a smaller screen: the caption buttons must stay reachable.
    const QSizeF bounded = saved.boundedTo(QSizeF(available.size()));
    const QSize size = QSize(qRound(bounded.width()), qRound(bounded.height()))
                           .expandedTo(minimum)
                           .boundedTo(available.size());
    // Never above or left of the screen, where the caption could not be reached.
    const QPoint offset(
        qMax(0, (available.width() - size.width()) / 2), qMax(0, (available.height() - size.height()) / 2));
    // The free area need not start at 0,0, hence its corner is added. A saved 3000×500 with
    // minimum 1036×729 on a free 1920×1040 becomes 1920×729, moved down by 155.
    return QRect(available.topLeft() + offset, size);
}

std::optional<QRect> WindowSizes::startGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return place(loadWindowSize(), getMinimumSize().toSize(), screen->availableGeometry());
}

bool WindowSizes::loadMaximized()
{
    return kv().readBool(QStringLiteral("WindowMaximize"), false);
}

QSizeF WindowSizes::getMinimumSize()
{
    // With the limit off, 200 by 200 still bounds the size that is saved and opened, while
    // limitMinimumSize() lets the live window shrink further.
    return isLimitMinimumSize() ? defaultSize : QSizeF(200, 200);
}

bool WindowSizes::isLimitMinimumSize()
{
    // A missing key means the limit is on, which is why switching it on removes the key.
    return kv().readBool(kWindowMinimum, true);
}

void WindowSizes::saveWindowSize(QSizeF size)
{
    const QSizeF minimum = getMinimumSize();
    // Each side is raised on its own: 150×900 with the limit off is stored as "200.0x900.0".
    kv().setString(kWindowSize,
        format(QSizeF(qMax(size.width(), minimum.width()), qMax(size.height(), minimum.height()))));
}

QCoro::Task<> WindowSizes::limitMinimumSize(QWidget *window, bool on)
{
    if (!on) {
        // The window is used after the wait, here and below, so it must outlive the task.
        co_await kv().setBool(kWindowMinimum, false);
        window->setMinimumSize(0, 0);
        co_return;
    }
    co_await kv().remove(kWindowMinimum);
    // Read before the minimum is set, since setting it can already enlarge the window. If either
    // side was too small, both go to the default: 1200×600 becomes 1036×729, not 1200×729.
    const QSize current = window->size();
    window->setMinimumSize(defaultSize.toSize());
    if (current.width() < defaultSize.width() || current.height() < defaultSize.height())
        co_await restoreDefaultWindowSize(window);
}

QCoro::Task<> WindowSizes::restoreDefaultWindowSize(QWidget *window)
{
    window->resize(defaultSize.toSize());
    co_return;
}
