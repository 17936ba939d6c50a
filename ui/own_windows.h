#pragma once

#include <QObject>
#include <memory>

class GameSession;

// Makes every top-level window of this program, the main window and any dialog, one of the session's
// own windows from the moment it shows, so that none is ever taken for the game's window, however
// large or high in the stacking order. For as long as the returned watcher lives; null without the
// application object.
std::unique_ptr<QObject> WatchOwnWindows(GameSession& session);
