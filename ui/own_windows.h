#pragma once

#include "platform/desktop.h"

#include <QObject>
#include <memory>

// Makes every top-level window of this program, the main window and any dialog, one of `desktop`'s
// own windows from the moment it shows, so that none is ever taken for the game's window, however
// large or high in the stacking order. For as long as the returned watcher lives; null without the
// application object.
std::unique_ptr<QObject> WatchOwnWindows(Desktop& desktop);
