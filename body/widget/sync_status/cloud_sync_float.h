#pragma once

class QWidget;
class Scheduler;
class SyncIsland;
class SyncManager;

// The one floating sync indicator of the program, from an account's start-up to its logout.

// Creates and places the island over `window` unless one exists.
void initCloudSyncFloat(QWidget *window, SyncManager &manager, Scheduler *scheduler = nullptr);
// Shows the island 300 ms after the first of several calls, unless hideCloudSyncFloat() comes in between.
void showCloudSyncFloat();
// Cancels a pending show and hides the island; its state is kept.
void hideCloudSyncFloat();
// Closes the island (which forgets its state).
void disposeCloudSyncFloat();
// The island, or none.
SyncIsland *cloudSyncIsland();
