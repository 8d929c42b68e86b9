#pragma once

#include <QCoroTask>
#include <QStringList>

// Draws of invented names from the random-name table: up to 21 candidates per draw, most of them
// put together from two random parts (a surname and a given name, a prefix and a suffix).
class RandomNameUtils
{
public:
    static constexpr int drawSize = 21;

    // Persons of a country (1 Chinese, 2 Japanese, 3 Western). Surname mode 0 with a typed surname
    // puts that surname on every name (at most 2 characters for Chinese names, 10 for others); modes
    // 1 and 2 draw surnames of that many characters. Gender 1 or 2 draws given names of that gender,
    // any other value both. Western names read given name, ".", surname.
    static QCoro::Task<QStringList> namedHuman(int country, QString surname, int surnameMode, int gender);
    // Places of a category (0 any; 3 fantasy names are whole names and take no suffix); a suffix
    // text is put after every prefix instead of drawn suffixes.
    static QCoro::Task<QStringList> namedPlace(int category, QString suffix);
    // Whole technique names of a category (0 or less any).
    static QCoro::Task<QStringList> namedGong(int category);
    static QCoro::Task<QStringList> namedPower(QString suffix);
    // One level system: its level names in order, each followed by the system's suffix.
    static QCoro::Task<QStringList> namedLevel();
    static QCoro::Task<QStringList> namedAnimal();
    static QCoro::Task<QStringList> namedMedicine();
    static QCoro::Task<QStringList> namedMonster();
    static QCoro::Task<QStringList> namedCheats();
    static QCoro::Task<QStringList> namedTreasure();
    static QCoro::Task<QStringList> namedWeapon();

    // Opens the random-name database of the data folder unless one is open. The draws read it off
    // the UI thread, each on a read-only connection of its own.
    static void checkRandomNameDb();
};
