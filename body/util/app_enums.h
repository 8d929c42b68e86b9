#pragma once

#include <QString>

#include <optional>

// Small enumerations shared by several pages. The text form of a member is the enumeration's name,
// a full stop and the member's name ("BookDisplay.simple"); name() is the member's name alone.

// Kind of a file uploaded to the object store: a profile picture or a picture attached to a report.
enum class ResourceType { avatar, report };
// The two display modes of the bookshelf: cover grid and list.
enum class BookDisplay { simple, single };
// The effect chosen for an editor background picture.
enum class ImageEffect { none, light, dark, blur };
// How the writing page opens a chapter or outline.
enum class DisplayMode { tab };
// The kinds of the user's notices; the notice list can be narrowed to some of them.
enum class NoticeType { system, activity, spelling };

QString name(ResourceType value);
QString name(BookDisplay value);
QString name(ImageEffect value);
QString name(DisplayMode value);
QString name(NoticeType value);

QString toString(ResourceType value);
QString toString(BookDisplay value);
QString toString(ImageEffect value);
QString toString(DisplayMode value);
QString toString(NoticeType value);

// The member of that name, or none.
std::optional<BookDisplay> bookDisplayByName(const QString &name);
std::optional<ImageEffect> imageEffectByName(const QString &name);
