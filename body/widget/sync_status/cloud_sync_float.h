#pragma once

class QWidget;
class Scheduler;
class SyncIsland;
class SyncManager;

// The one floating sync indicator of the program, from an account's start-up to its logout.
class CloudSyncFloat
{
public:
    // Creates and places the island over `window` unless one exists.
    static void init(QWidget *window, SyncManager &manager, Scheduler *scheduler = nullptr);
    // Shows the island 300 ms after the first of several calls, unless hide() comes in between.
    static void show();
    // Cancels a pending show and hides the island; its state is kept.
    static void hide();
    // Closes the island (which forgets its state).
    static void dispose();
    // The island, or none.
    static SyncIsland *island();
};
