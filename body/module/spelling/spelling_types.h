#pragma once

#include <QString>

// The game's own state: no SyncGame applied yet, then the server's lifecycle.
enum class Lifecycle { initial, prepare, running, finish };
// Race by a number of words or by minutes.
enum class SpellingPlay { word = 1, time = 2 };
// How a room was reached.
enum class EntryType { invite, lobby, reconnect, reenter };

// "Lifecycle.running", "SpellingPlay.word", "EntryType.lobby".
QString toString(Lifecycle value);
QString toString(SpellingPlay value);
QString toString(EntryType value);

#include <exception>

// The message of a failure: an AppException's own text, else what() as UTF-8.
QString errorText(const std::exception &error);
