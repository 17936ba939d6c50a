#pragma once

// Gives the window's own widgets the roles a screen reader knows them by, through Qt's accessibility
// (AT-SPI on Linux): the board view as a picture, the status panes as a status bar, the news ticker as
// a label whose text moves. Qt would show each as an empty pane. Safe to call more than once.
void InstallAccessibleRoles();
