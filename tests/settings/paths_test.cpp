/*
 * Checks how paths are joined and how the program picks and prepares its settings file. The lookup
 * tests lay out a scratch install tree and pass the program folder, XDG_CONFIG_HOME and the home
 * folder to FindSettingsPlace as arguments, so they need not change the environment. They compare
 * the pair it returns: `file`, the path to use, and `defaults`, the file to start it from. The
 * later tests hand such a pair to PrepareSettingsFile, which works on the disk and returns the
 * path that can really be used.
 */
#include "settings/config.h"
#include "settings/paths.h"
#include "support/temp_folder.h"
#include "tests/settings/settings_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

// In a relative file name backslashes become slashes and repeated slashes collapse, so a leading
// backslash still counts as relative. A name that starts with "/" is returned untouched, double
// slashes included. An empty folder stands for the root: "" and "x.wav" give "/x.wav".
TEST(Paths, ResolvePath) {
    const struct {
        const char* folder;
        const char* file;
        const char* expected;
    } cases[] = {
        {"/opt/twinfold", "Velmora.wav", "/opt/twinfold/Velmora.wav"},
        {"/opt/twinfold/", "sounds\\x.wav", "/opt/twinfold/sounds/x.wav"},
        {"\\opt//twinfold\\\\", "sounds//x.wav", "/opt/twinfold/sounds/x.wav"},
        {"/opt/twinfold", "My Sounds/a b.wav", "/opt/twinfold/My Sounds/a b.wav"},
        {"/opt/twinfold", "\\x.wav", "/opt/twinfold/x.wav"},
        {"/opt/twinfold", "/usr/share/sounds/x.wav", "/usr/share/sounds/x.wav"},
        {"/opt/twinfold", "//srv//x.wav", "//srv//x.wav"},
        {"", "x.wav", "/x.wav"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolvePath(c.folder, c.file), c.expected) << c.folder << " + " << c.file;
}

TEST(Paths, ProgramFolder) {
    EXPECT_EQ(GetFolderOf("/a/b/prog"), "/a/b");
    // The root folder comes back as "", without its slash, so that appending "/Twinfold.ini" gives
    // "/Twinfold.ini" and not a doubled slash.
    EXPECT_EQ(GetFolderOf("/prog"), "");
    EXPECT_EQ(GetFolderOf("prog"), ".");
    // fs::canonical resolves symbolic links, so the program folder has to be reported in resolved
    // form too, or the strings differ when the build folder is reached through a link.
    EXPECT_EQ(GetProgramFolder(), fs::canonical(TEST_PROGRAM_FOLDER).string());
    EXPECT_EQ(Config().GetFilePath(), GetProgramFolder() + "/Twinfold.ini");
}

namespace {

// A program installed under <root>/prefix: lib/twinfold-aide holds the program, share/twinfold-aide
// what is shipped, home the user's folder.
struct InstallTree {
    // Has to stay the first member: the initializers below run in declaration order and build on
    // it, as `beside` builds on `program` and `own` on `home`.
    TempFolder root;
    std::string program = root.File("prefix/lib/twinfold-aide");
    std::string shipped = root.File("prefix/share/twinfold-aide/Twinfold.ini");
    std::string beside = program + "/Twinfold.ini";
    std::string home = root.File("home");
    std::string own = home + "/.config/twinfold-aide/Twinfold.ini";
    // Makes the folders but no settings file, and leaves out .config, so each test writes the
    // files its case needs and a first start has to create the user's folders itself.
    InstallTree() {
        fs::create_directories(program);
        fs::create_directories(GetFolderOf(shipped));
        fs::create_directories(home);
    }
};

} // namespace

TEST(SettingsPlace, OrderOfTheFiles) {
    // Bits, so that a case can ask for both files with kBeside | kShipped.
    enum Layout { kNothing = 0, kBeside = 1, kShipped = 2 };
    struct Case {
        const char* what;
        int layout;
        const char* xdgConfigHome; // "*" for <root>/xdg
        bool withHome;
        const char* file;     // "beside", "shipped", "own" or "xdg" (<root>/xdg/twinfold-aide/Twinfold.ini)
        const char* defaults; // the same names, or "" for none
    };
    const Case cases[] = {
        {"a build: nothing shipped, the first change writes beside", kNothing, nullptr, true, "beside", ""},
        {"a file of one's own beside the program wins", kBeside | kShipped, nullptr, true, "beside", ""},
        {"a system install: the user's own file from the shipped one", kShipped, nullptr, true, "own",
         "shipped"},
        {"XDG_CONFIG_HOME is followed", kShipped, "*", true, "xdg", "shipped"},
        {"a relative XDG_CONFIG_HOME is ignored", kShipped, "relative/config", true, "own", "shipped"},
        {"an empty XDG_CONFIG_HOME is ignored", kShipped, "", true, "own", "shipped"},
        {"no home at all: the shipped file, read only", kShipped, nullptr, false, "shipped", "shipped"},
        {"XDG_CONFIG_HOME without a home", kShipped, "*", false, "xdg", "shipped"},
    };
    for (const auto& c : cases) {
        // A fresh tree for each case, so a file written for one layout cannot decide the next.
        const InstallTree tree;
        if (c.layout & kBeside)
            WriteFile(tree.beside, "[OPTIONS]\n");
        if (c.layout & kShipped)
            WriteFile(tree.shipped, "[OPTIONS]\n");
        const std::string xdg = tree.root.File("xdg");
        // "*" becomes this tree's xdg folder, whose path is known only at run time. Null, "" and
        // "relative/config" leave xdgValue empty and are passed on unchanged by the next line.
        // xdgValue has to outlive the pointer taken from it.
        const std::string xdgValue = c.xdgConfigHome && std::string(c.xdgConfigHome) == "*" ? xdg : "";
        const char* xdgArgument = xdgValue.empty() ? c.xdgConfigHome : xdgValue.c_str();
        const auto name = [&](const std::string& which) -> std::string {
            if (which == "beside")
                return tree.beside;
            if (which == "shipped")
                return tree.shipped;
            if (which == "own")
                return tree.own;
            if (which == "xdg")
                return xdg + "/twinfold-aide/Twinfold.ini";
            return which;
        };
        // A null home stands for a user without one. With no usable XDG_CONFIG_HOME either, `file`
        // and `defaults` are both the shipped file.
        const SettingsPlace place =
            FindSettingsPlace(tree.program, xdgArgument, c.withHome ? tree.home.c_str() : nullptr);
        EXPECT_EQ(place.file, name(c.file)) << c.what;
        EXPECT_EQ(place.defaults, name(c.defaults)) << c.what;
    }
}

TEST(SettingsPlace, ReadOnlyFileBesideTheProgramBecomesTheDefaults) {
    const InstallTree tree;
    WriteFile(tree.beside, "[OPTIONS]\nPlaySpeed=2000\n");
    fs::permissions(tree.beside, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Lets the other user pass through the root folder; otherwise the lookup could fail there and
    // not on the file's missing write bit.
    fs::permissions(tree.root.Path(), fs::perms::all);
    const std::string home = tree.home;
    const std::string beside = tree.beside;
    const std::string own = tree.own;
    // The user the file belongs to may write it and keeps it; another user gets a copy of their own.
    const SettingsPlace mine = FindSettingsPlace(tree.program, nullptr, home.c_str());
    // Without root, the missing write bit binds even the file's owner, so the lookup already moves
    // on to the user's own file and no second user is needed.
    if (::geteuid() != 0) {
        EXPECT_EQ(mine.file, own);
        return;
    }
    EXPECT_EQ(mine.file, beside);
    // The body runs in a forked child here, where a failed EXPECT would not reach the parent's
    // results. It therefore reports through its exit status, 0 for the expected pair and 1 for
    // another.
    const int outcome = AsUnprivilegedUser([&] {
        const SettingsPlace theirs = FindSettingsPlace(tree.program, nullptr, home.c_str());
        return theirs.file == own && theirs.defaults == beside ? 0 : 1;
    });
    ASSERT_NE(outcome, kCouldNotDropPrivileges);
    EXPECT_EQ(outcome, 0);
}

TEST(SettingsPlace, FirstStartCopiesTheShippedFile) {
    const InstallTree tree;
    const std::string shipped = "; shipped\n[OPTIONS]\nPlaySpeed=2500\n";
    WriteFile(tree.shipped, shipped);
    // Built by hand, `file` first and `defaults` second, so this test does not depend on the
    // lookup.
    const SettingsPlace place{tree.own, tree.shipped};

    EXPECT_EQ(PrepareSettingsFile(place), tree.own);
    EXPECT_EQ(ReadFile(tree.own), shipped);
    const auto mode = fs::status(tree.own).permissions() & fs::perms::all;
    EXPECT_EQ(mode, fs::perms::owner_read | fs::perms::owner_write);
    // The folders it made are the user's alone.
    for (const std::string& folder : {tree.home + "/.config", tree.home + "/.config/twinfold-aide"})
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
    // The copy's temporary name is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(GetFolderOf(tree.own)), fs::directory_iterator()), 1);

    // The user's own file is theirs from then on: a later start leaves it, and a new shipped file, alone.
    WriteFile(tree.own, "[OPTIONS]\nPlaySpeed=4000\n");
    // Three different speeds tell the outcomes apart: 2500 would be the first copy, 1000 a new
    // copy, and 4000 the user's edit, which has to survive.
    WriteFile(tree.shipped, "[OPTIONS]\nPlaySpeed=1000\n");
    EXPECT_EQ(PrepareSettingsFile(place), tree.own);
    EXPECT_EQ(Config(tree.own).GetInt("OPTIONS", "PlaySpeed", 0), 4000);
}

TEST(SettingsPlace, NoCopyFallsBackToTheShippedFile) {
    const InstallTree tree;
    WriteFile(tree.shipped, "[OPTIONS]\nPlaySpeed=2500\n");
    // The user's configuration folder is a file: nothing can be made in it.
    WriteFile(tree.home + "/.config", "");
    // A file where a folder is needed stops root as well, which a permission bit would not. The
    // failed copy is not an error for the caller: it gets the shipped path to read from.
    EXPECT_EQ(PrepareSettingsFile({tree.own, tree.shipped}), tree.shipped);
    EXPECT_FALSE(fs::exists(tree.home + "/.config/twinfold-aide"));
    // Nothing shipped: the place is used as it is and the first change creates the file.
    EXPECT_EQ(PrepareSettingsFile({tree.beside, ""}), tree.beside);
    EXPECT_FALSE(fs::exists(tree.beside));
}
