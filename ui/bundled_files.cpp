/*
 * Looks for a shipped page in the installed folder first, then in the build tree's if that was
 * compiled in.
 */
#include "ui/bundled_files.h"

#include "settings/paths.h"

#include <filesystem>
#include <system_error>

std::string FindBundledFile(const std::string& relative, const std::string& programFolder) {
    const std::string candidates[] = {
        ResolvePath(programFolder, "../../share/twinfold-aide/" + relative),
#ifdef TWINFOLD_BUILD_SHARE_DIR
        ResolvePath(TWINFOLD_BUILD_SHARE_DIR, relative),
#endif
    };
    for (const std::string& path : candidates) {
        // With an error code a missing or unreadable candidate counts as not found instead of
        // throwing.
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error))
            return std::filesystem::weakly_canonical(path, error).string();
    }
    return {};
}
