#pragma once

// Makes every top-level window of this program, the main window and any dialog, one of the desktop's
// own windows from the moment it shows, so that none is ever taken for the game's window, however
// large or high in the stacking order. Once per process; later calls do nothing. Needs the application
// object.
void RegisterOwnWindows();
