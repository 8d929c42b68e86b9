#pragma once

#include <QColor>
#include <QString>

#include <optional>

class QWidget;

// The decoration behind the writing page, from the stored editor background: the plain decoration
// (the dialog background at 60 % opacity), a colour through the theme's colour layer, or a picture
// (built-in or the author's own) cover-fitted over the dialog background, under the theme's veil.
struct WriteBackground
{
    enum class Kind { plain, colour, picture };

    Kind kind = Kind::plain;
    // plain and colour: what fills the area; picture: what lies under the picture.
    QColor colour;
    // The picture file (a resource path for the built-in ones).
    QString picture;
    // Laid over the picture (the night theme darkens pictures).
    std::optional<QColor> veil;

    // The decoration for `plain` (the night theme keeps its own background) or for the stored value.
    static WriteBackground displayBackground(bool plain);
    // The decoration of one stored value.
    static WriteBackground of(const QString &value, bool plain);
    // The file of a built-in picture ("write_background1" and the like).
    static QString builtInPicture(const QString &name);
    // The page shows the theme's own background only: night theme and the setting that asks for it.
    static bool nightBackground();
    // A background is chosen: the page's panels are translucent and its dividers go.
    static bool hasBackground();
    // The colour of the page's side panels and bars.
    static QColor panelColour(bool hasBackground);
    // The length of the upright divider lines in the header and the footer.
    static constexpr int barDividerLength = 16;
    // Fills the widget's background with the colour (a panel colour).
    static void fillPanel(QWidget *widget, const QColor &colour);
    // The divider colour of the bars at `opacity`, faint (20 %) over a background picture.
    static QColor dividerColour(bool hasBackground, qreal opacity = 1.0);

    bool operator==(const WriteBackground &) const = default;
};
