#pragma once

class QObject;

// What the whole application takes from the current theme: the platform palette of every role and the
// application font at the text scale. The window applies it at start and at every switch.
namespace ApplicationTheme {

void apply();
// Applies it now and after every switch, for as long as `owner` lives.
void follow(QObject *owner);

} // namespace ApplicationTheme
