#pragma once

// Keeps Qt from scaling the windows for the screen's resolution: the main window follows a rule of its
// own for that (window_layout::WindowSizeForDpi) and draws its pictures pixel for pixel, so a second
// scaling on top would blur them and make the window too large. Call before the application object
// exists; a scale factor set in the environment is dropped as well.
void DisableToolkitScaling();
