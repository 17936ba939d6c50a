#pragma once

// The icons compiled into the user interface (resources/icons, see ui/CMakeLists.txt), as Qt resource
// paths.
namespace icon {
inline constexpr const char* kProgram = ":/icons/128.png";    // the program's icon, 32 x 32
inline constexpr const char* kOpenFolder = ":/icons/137.png"; // the sound file chooser
inline constexpr const char* kPlaySound = ":/icons/138.png";  // the sound test
inline constexpr const char* kProgram48 = ":/icons/twinfold-aide-48.png";
} // namespace icon
