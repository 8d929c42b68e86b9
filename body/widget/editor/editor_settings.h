#pragma once

#include "editor_editable_text.h"

#include <QColor>
#include <QString>

#include <optional>

// The editor's settings, read from the settings store at every use (defaults when the store is not
// open).
namespace EditorSettings {

bool optBool(const QString &key, bool defaultValue);
qint64 optInt(const QString &key, qint64 defaultValue);
double optDouble(const QString &key, double defaultValue);
QString optString(const QString &key, const QString &defaultValue);

// The colour the author chose for the text, or the theme's text colour when none is chosen (so the
// default follows the theme, and a chosen colour stays whatever the theme).
QColor fontColor();
std::optional<GridLine> gridLine();
QColor gridLineColor();
bool textJustify();
qreal letterSpace();
int editFontSize();
bool isIndent();
int getKeepLine();
bool isSingleSpace();

} // namespace EditorSettings
