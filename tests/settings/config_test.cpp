/*
 * Checks how Config reads and writes an INI file and how Settings loads and saves through it. A
 * test puts exact bytes into a temporary folder, reads or writes by section and key, and then
 * often compares the file byte for byte, because lines that a write does not concern must survive.
 * Later tests cover files that cannot be read or replaced, links, and files beyond the size cap.
 * Permission tests run their work in AsUnprivilegedUser, since root is not held back by mode bits,
 * and get the verdict as the number the callback returns.
 */
#include "settings/config.h"
#include "settings/settings.h"
#include "support/temp_folder.h"
#include "tests/settings/settings_fixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The names in `folder`, sorted.
std::vector<std::string> TempFolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so without the sort a comparison with a fixed list
    // could fail by chance.
    std::ranges::sort(names);
    return names;
}

// `text` with line breaks, tabs, NULs and other control bytes spelled out, for failure messages.
std::string Visible(const std::string& text) {
    std::string out;
    // Unsigned, so that a byte such as 0xEF prints as \xEF; a negative char would be widened and
    // print as FFFFFFEF.
    for (const unsigned char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c < 0x20 || c >= 0x7F) {
            // Four characters and the closing NUL need 5 bytes.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

// Collects the notices of one settings file's access, and restores standard error afterwards.
class NoticeLog {
public:
    explicit NoticeLog(Config& config) : m_config(config) {
        // The sink keeps the address of this object, which is why copying is deleted and the
        // destructor takes the sink away.
        m_config.SetNoticeSink([this](const std::string& text) { m_notices.push_back(text); });
    }
    ~NoticeLog() { m_config.SetNoticeSink(nullptr); }
    NoticeLog(const NoticeLog&) = delete;
    NoticeLog& operator=(const NoticeLog&) = delete;
    const std::vector<std::string>& Notices() const { return m_notices; }

private:
    // Used again in the destructor, so the Config has to outlive the log: declare the log after
    // it.
    Config& m_config;
    std::vector<std::string> m_notices;
};

} // namespace

TEST(Config, WriteKeepsEveryOtherLine) {
    // Lines that a write adds must end like the file's own lines, so both kinds of line break are
    // tried.
    for (const std::string eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol == "\n" ? "LF" : "CRLF");
        TempFolder folder;
        const auto lines = [&](std::initializer_list<const char*> text) {
            std::string joined;
            for (const char* line : text)
                joined += std::string(line) + eol;
            return joined;
        };
        // These lines stand before the first changed one and must come back untouched, comments
        // included.
        const std::string head =
            lines({"; Twinfold settings", "[OPTIONS]", "nBrainLevel=4", "# chosen by hand"});
        WriteFile(folder.File(), head +
                                     lines({"PlaySpeed = 100", "playspeed=999", "", "[WINDOW]", "EXPANDED=0",
                                            "[ZorvikRooms]"}) +
                                     "Room=addr"); // no line break at the end
        Config config(folder.File());
        // The key matches whatever its case, and the line keeps its own spelling and the blanks
        // around the equals sign. The duplicate playspeed=999 stays as it is.
        config.WriteInt("options", "PLAYSPEED", 2500);
        // A new key goes after the last key of its section, ahead of the blank line that separates
        // it from [WINDOW].
        config.WriteString("OPTIONS", "SoundFile", "x.wav");
        config.WriteInt("WINDOW", "EXPANDED", 1);
        // A new section goes to the end of the file. The last line has no line break, so it must
        // get one first, or the header would be glued to Room=addr.
        config.WriteString("Extra", "Key", "v");
        EXPECT_EQ(ReadFile(folder.File()),
                  head + lines({"PlaySpeed = 2500", "playspeed=999", "SoundFile=x.wav", "", "[WINDOW]",
                                "EXPANDED=1", "[ZorvikRooms]", "Room=addr", "[Extra]", "Key=v"}));
        EXPECT_EQ(config.GetInt("OPTIONS", "PlaySpeed", 0), 2500);
        EXPECT_EQ(config.GetString("Extra", "Key", ""), "v");
    }
}

TEST(Config, NamesIgnoreCaseAndTheFirstDuplicateWins) {
    TempFolder folder;
    WriteFile(folder.File(), "[options]\n"
                             "PLAYSPEED=1234\n"
                             "PlaySpeed=9999\n"
                             "  soundfile =  \"/music/My Song.wav\"  \n"
                             "[Options]\n"
                             "AlwaysHint=0\n"
                             "PlaySpeed=5555\n");
    Config config(folder.File());
    // Three lines could answer; the first one does, neither 9999 below it nor 5555 in the repeated
    // section.
    EXPECT_EQ(config.GetInt("OPTIONS", "PlaySpeed", 0), 1234);
    EXPECT_EQ(config.GetString("OPTIONS", "SOUNDFILE", ""), "/music/My Song.wav");
    EXPECT_EQ(config.GetInt("OPTIONS", "AlwaysHint", 1), 0) << "a repeated section adds to the first";
    EXPECT_EQ(config.GetInt("options ", " alwayshint", 1), 0) << "blanks around names do not count";

    // The key that a write changes is the one that reads.
    config.WriteInt("OPTIONS", "PlaySpeed", 42);
    // AlwaysHint stands in the second [Options] section and must be changed there; adding it to
    // the first would leave two lines for one key.
    config.WriteInt("OPTIONS", "AlwaysHint", 1);
    EXPECT_EQ(config.GetInt("OPTIONS", "PlaySpeed", 0), 42);
    EXPECT_EQ(ReadFile(folder.File()), "[options]\n"
                                       "PLAYSPEED=42\n"
                                       "PlaySpeed=9999\n"
                                       "  soundfile =  \"/music/My Song.wav\"  \n"
                                       "[Options]\n"
                                       "AlwaysHint=1\n"
                                       "PlaySpeed=5555\n");
}

TEST(Config, IntegerValues) {
    // Digits are read up to the first character that does not fit: 3.9 gives 3 and 0x10 gives 0.
    // Text without a leading number gives 0, not the default. 4294967295 is 2^32 - 1 and wraps to
    // -1. The line PlaySpeed==8 splits at its first equals sign, leaving "=8", which is no number.
    const struct {
        const char* value;
        int expected;
    } cases[] = {
        {"12abc", 12}, {"abc", 0},     {"-7", -7},         {"+5", 5}, {"- 5", 0}, {"0x10", 0},
        {"3.9", 3},    {"\"42\"", 42}, {"4294967295", -1}, {"=8", 0}, {"", 77}, // an empty value counts as
                                                                                // absent
    };
    TempFolder folder;
    // Created before the file exists and kept while the file is rewritten for each case, so GetInt
    // has to see the current contents.
    Config config(folder.File());
    for (const auto& c : cases) {
        WriteFile(folder.File(), std::string("[OPTIONS]\nPlaySpeed=") + c.value + "\n");
        EXPECT_EQ(config.GetInt("OPTIONS", "PlaySpeed", 77), c.expected) << '"' << c.value << '"';
    }
}

TEST(Config, RoomEntries) {
    TempFolder folder;
    WriteFile(folder.File(), "[Other]\n"
                             "Before=no\n"
                             "[ZorvikRooms]\n"
                             "Room=addr=1\n"
                             "Lobby\n"
                             "  Big Room  =  https://rooms.example/?a=b  \n"
                             "; a comment is no room\n"
                             "=only-address\n"
                             "\n"
                             "Room=second\n"
                             "=\n"
                             "Hidden=after the end\n"
                             "[Other]\n"
                             "After=no\n");
    Config config(folder.File());
    // The leftover entries, uneven in number, show that GetSection replaces both lists instead of
    // appending to them.
    std::vector<std::string> names{"stale"}, values{"stale", "stale"};
    // Only the first equals sign splits a line, a line without one is a name with an empty value,
    // and duplicates stay in file order. Blank lines and comments are skipped, but a bare "=" ends
    // the list, so Hidden is not returned.
    ASSERT_EQ(config.GetSection("zorvikrooms", names, values), 5);
    EXPECT_EQ(names, (std::vector<std::string>{"Room", "Lobby", "Big Room", "", "Room"}));
    EXPECT_EQ(values, (std::vector<std::string>{"addr=1", "", "https://rooms.example/?a=b", "only-address",
                                                "second"}));
    EXPECT_EQ(config.GetSection("Missing", names, values), 0);
    EXPECT_TRUE(names.empty() && values.empty());
}

TEST(Config, GarbledFileReadsWhatItCan) {
    TempFolder folder;
    using namespace std::string_literals;
    // The s suffix keeps the embedded NUL bytes; as a plain C string the text would end at the
    // first one.
    const std::string garbage = "\xEF\xBB\xBF\x00\xff\xfe garbage [[[\n=\n\x01\x02=\x03\n"
                                "[OPTIONS\nPlaySpeed=1\n"
                                "[OPTIONS]\nAlways\0Hint=0\nnBrainLevel=\xff\xfe\n"s;
    WriteFile(folder.File(), garbage + "PlaySpeed=2000\n]]]\n");
    Config config(folder.File());
    Settings s;
    s.Load(config);
    EXPECT_EQ(s.playSpeed, 2000) << "the key under the broken header is not in OPTIONS";
    EXPECT_EQ(s.brainLevel, 0);
    // Puts the two keys that were read back to their defaults, so that ExpectDefaults can check
    // the others, AlwaysHint among them, whose name is broken by a NUL.
    s.playSpeed = 3000;
    s.brainLevel = 2;
    ExpectDefaults(s);

    // The write has to pass the garbage through byte for byte and change the one good line.
    config.WriteInt("OPTIONS", "PlaySpeed", 2100);
    EXPECT_EQ(ReadFile(folder.File()), garbage + "PlaySpeed=2100\n]]]\n");
    EXPECT_EQ(config.GetInt("OPTIONS", "PlaySpeed", 0), 2100);
}

TEST(Config, RandomTextWritesWhatItReads) {
    // Whatever the file holds, a value written is the value read back: the writer finds the same
    // line that the reader finds.
    const char* pieces[] = {"[OPTIONS]", "[ options ]", "[OPTIONS",   "[WINDOW]", "]",
                            "[",         "PlaySpeed",   "playSPEED ", "=",        " ",
                            "\t",        "\n",          "\r\n",       "\r",       ";",
                            "#",         "\"",          "12",         "x",        "\xEF\xBB\xBF"};
    TempFolder folder;
    Config config(folder.File());
    // The fixed seed gives the same sequence on every run, so a failing round can be repeated.
    std::mt19937 random(20240607);
    for (int round = 0; round < 500; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 40);
        // About one piece in 50 is a NUL byte. It is built as a string of length 1 because the C
        // strings in pieces cannot hold it. A count of 0 leaves an empty file.
        for (int i = 0; i < count; ++i)
            text += random() % 50 == 0 ? std::string(1, '\0') : pieces[random() % std::size(pieces)];
        WriteFile(folder.File(), text);
        config.WriteInt("OPTIONS", "PlaySpeed", round);
        // The default -1 is no round number, so a key that was not found cannot pass for the value
        // written.
        ASSERT_EQ(config.GetInt("OPTIONS", "PlaySpeed", -1), round) << "file was: " << Visible(text);
    }
}

TEST(Config, EveryValueReadsBackAsWritten) {
    // The reader drops blanks around a value and a pair of quotes around it: the writer quotes such a
    // value, and only such a value.
    struct Case {
        const char* value;
        const char* line; // as written to the file
    };
    // One pair of quotes is dropped on reading, so a value that already has a pair gets a second
    // one. A single quote character is no pair and is written bare, as are quotes inside a value.
    const Case cases[] = {
        {"x.wav", "SoundFile=x.wav"},
        {" x.wav", "SoundFile=\" x.wav\""},
        {"x.wav\t", "SoundFile=\"x.wav\t\""},
        {"\"x.wav\"", "SoundFile=\"\"x.wav\"\""},
        {"\"", "SoundFile=\""},
        {"a \"b\" c", "SoundFile=a \"b\" c"},
        {"  ", "SoundFile=\"  \""},
        {"", "SoundFile="},
    };
    TempFolder folder;
    Config config(folder.File());
    for (const Case& c : cases) {
        SCOPED_TRACE(Visible(c.value));
        WriteFile(folder.File(), "[OPTIONS]\nSoundFile=old.wav\n");
        config.WriteString("OPTIONS", "SoundFile", c.value);
        // The empty value must come back as empty and not as "none": for strings, an empty value
        // counts as present, unlike in GetInt.
        EXPECT_EQ(config.GetString("OPTIONS", "SoundFile", "none"), c.value);
        EXPECT_EQ(ReadFile(folder.File()), std::string("[OPTIONS]\n") + c.line + "\n");

        Settings s;
        s.Load(config);
        s.soundFile = c.value;
        s.Save(config);
        Settings again;
        again.Load(config);
        EXPECT_EQ(again.soundFile, c.value);
    }
}

TEST(Config, UnreadableFileReadsDefaultsAndIsNotReplaced) {
    TempFolder folder;
    fs::create_directory(folder.File()); // a folder where the file should be
    Config config(folder.File());
    // Starts from other values than the defaults, so Load must really set them and not merely
    // leave the object alone.
    Settings s = DistinctSettings();
    s.Load(config);
    ExpectDefaults(s);
    s.Save(config);
    EXPECT_TRUE(fs::is_directory(folder.File()));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Twinfold.ini"}) << "no temporary file left behind";
}

TEST(Config, FileWithoutReadPermissionIsNotReplaced) {
    TempFolder folder;
    const std::string old = "[OPTIONS]\nPlaySpeed=1000\nnBrainLevel=5\n";
    WriteFile(folder.File(), old);
    fs::permissions(folder.File(), fs::perms::owner_write);
    // With the folder open to everyone, a new file could be renamed over the old one. The write
    // has to be refused because the contents could not be read, or nBrainLevel=5 would be lost.
    fs::permissions(folder.Path(), fs::perms::all); // the folder itself takes new files
    const int outcome = AsUnprivilegedUser([&] {
        Config config(folder.File());
        const int speed = config.GetInt("OPTIONS", "PlaySpeed", 3000);
        config.WriteInt("OPTIONS", "PlaySpeed", 2000);
        return speed == 3000 ? 0 : 1;
    });
    ASSERT_NE(outcome, kCouldNotDropPrivileges);
    EXPECT_EQ(outcome, 0) << "an unreadable file reads as defaults";
    // Gives the owner read access again so that ReadFile below can open the file without being
    // root.
    fs::permissions(folder.File(), fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(ReadFile(folder.File()), old);
}

TEST(Config, FailedWriteInReadOnlyFolderKeepsTheOldFile) {
    TempFolder folder;
    const std::string old = "; mine\n[OPTIONS]\nPlaySpeed=1000\n";
    WriteFile(folder.File(), old);
    fs::permissions(folder.File(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                       fs::perms::others_read);
    // Without write permission on the folder, no temporary file can be created there and none
    // renamed over the old file.
    fs::permissions(folder.Path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
    const int outcome = AsUnprivilegedUser([&] {
        Config config(folder.File());
        Settings s = DistinctSettings();
        s.Save(config);
        config.WriteString("New", "Key", "value");
        return config.GetInt("OPTIONS", "PlaySpeed", 0) == 1000 ? 0 : 1;
    });
    ASSERT_NE(outcome, kCouldNotDropPrivileges);
    EXPECT_EQ(outcome, 0) << "the old value still reads";
    EXPECT_EQ(ReadFile(folder.File()), old);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Twinfold.ini"});
}

TEST(Config, SaysOnceWhetherChangesCanBeSaved) {
    TempFolder folder;
    EXPECT_EQ(SettingsSaveProblem(Config(folder.File())), "") << "a missing file can be created";
    WriteFile(folder.File(), "[OPTIONS]\n");
    EXPECT_EQ(SettingsSaveProblem(Config(folder.File())), "");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Twinfold.ini"}) << "the probe leaves nothing behind";

    fs::permissions(folder.Path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
    const int outcome = AsUnprivilegedUser([&] {
        // The text is compared inside the callback, since only a number is returned. The message
        // must name the folder, not the file.
        return SettingsSaveProblem(Config(folder.File())) ==
                       "Settings cannot be saved: " + folder.Path().string() +
                           " is not writable, so changes last until the program ends."
                   ? 0
                   : 1;
    });
    ASSERT_NE(outcome, kCouldNotDropPrivileges);
    EXPECT_EQ(outcome, 0);
}

TEST(Config, WriteThroughALinkChangesTheTarget) {
    TempFolder folder;
    fs::create_directory(folder.Path() / "real");
    WriteFile(folder.File("real/Twinfold.ini"), "[OPTIONS]\nPlaySpeed=1000\n");
    // A relative link target is resolved from the folder that holds the link.
    fs::create_symlink("real/Twinfold.ini", folder.File());
    Config config(folder.File());
    // A rename onto the link's own path would put a plain file in place of the link and leave the
    // real file at 1000.
    config.WriteInt("OPTIONS", "PlaySpeed", 2000);
    EXPECT_TRUE(fs::is_symlink(folder.File()));
    EXPECT_EQ(ReadFile(folder.File("real/Twinfold.ini")), "[OPTIONS]\nPlaySpeed=2000\n");
}

TEST(Config, AFileThatIsALinkIsWrittenInPlaceKeepingItsModeOwnerAndFolder) {
    TempFolder folder;
    fs::create_directory(folder.Path() / "real");
    const std::string target = folder.File("real/Twinfold.ini");
    WriteFile(target, "[OPTIONS]\nPlaySpeed=1000\n");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    if (::geteuid() == 0) { // a file of another user's, as root sees it
        // With another owner set, a new file put in the target's place would show by belonging to
        // root.
        ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    }
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    fs::create_symlink("real/Twinfold.ini", folder.File());

    Config config(folder.File());
    EXPECT_EQ(SettingsSaveProblem(config), "");
    DistinctSettings().Save(config);
    config.WriteInt("WINDOW", "EXPANDED", 0);

    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    // An equal inode number shows that the bytes were written into the existing file; a rename
    // would have brought a new inode.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the target was replaced by another file";
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_TRUE(fs::is_symlink(folder.File()));
    Settings loaded;
    loaded.Load(config);
    EXPECT_EQ(loaded, DistinctSettings());
    EXPECT_EQ(TempFolderNames(folder.Path() / "real"), std::vector<std::string>{"Twinfold.ini"});
}

TEST(Config, TheSaveProblemNamesTheFileWhenOnlyTheFileIsReadOnly) {
    TempFolder folder;
    WriteFile(folder.File(), "[OPTIONS]\n");
    // The folder stays writable, so the message has to name the file. Trying to open the file
    // would not tell, because root succeeds despite the mode.
    fs::permissions(folder.File(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Whoever runs it, root included: a read-only file is never written.
    EXPECT_EQ(SettingsSaveProblem(Config(folder.File())),
              "Settings cannot be saved: " + folder.File() +
                  " is read-only, so changes last until the program ends.");
}

// A broken file of bare carriage returns once took minutes and gigabytes: the file is read once per
// load, only up to its cap, and the rest is ignored, which is said once.
TEST(Config, HugeFileIsUsedUpToItsCapAndNeverRewritten) {
    TempFolder folder;
    const std::string head = "[OPTIONS]\nPlaySpeed=1234\nSoundFile=a.wav\n";
    // The 5 MiB of carriage returns push the second [OPTIONS] and the room list far beyond the 256
    // KiB cap, so their keys must not be seen.
    const std::string text =
        head + std::string(5 * 1024 * 1024, '\r') + "[OPTIONS]\nnBrainLevel=7\n[ZorvikRooms]\nRoom=addr\n";
    WriteFile(folder.File(), text);
    Config config(folder.File());
    const NoticeLog log(config);
    Settings s;
    s.Load(config);
    EXPECT_EQ(s.playSpeed, 1234);
    EXPECT_EQ(s.soundFile, "a.wav");
    // 2 is what a Settings object holds when the key is absent.
    EXPECT_EQ(s.brainLevel, 2) << "a key beyond the cap is not read";
    std::vector<std::string> names, values;
    EXPECT_EQ(config.GetSection("ZorvikRooms", names, values), 0);

    s.playSpeed = 999;
    // Saving from the part that was read would cut off everything after the cap. The writes and
    // the second Load also give the notice three more chances to repeat.
    s.Save(config);
    config.WriteInt("WINDOW", "EXPANDED", 0);
    s.Load(config);
    EXPECT_EQ(ReadFile(folder.File()), text) << "only part of it was read, so it is not rewritten";
    ASSERT_EQ(log.Notices().size(), 1u) << "said once";
    EXPECT_NE(log.Notices()[0].find("larger than 256 KiB"), std::string::npos) << log.Notices()[0];
    EXPECT_NE(log.Notices()[0].find(folder.File()), std::string::npos) << log.Notices()[0];

    // Exactly at the cap the file is whole: read, rewritten, nothing said.
    const NoticeLog quiet(config);
    // The padding fills the file to exactly kMaxFileBytes. The new speed 4321 has as many digits
    // as 1234, so the rewritten file stays at the cap too.
    std::string full = head + std::string(Config::kMaxFileBytes - head.size(), '\n');
    WriteFile(folder.File(), full);
    config.WriteInt("OPTIONS", "PlaySpeed", 4321);
    EXPECT_EQ(config.GetInt("OPTIONS", "PlaySpeed", 0), 4321);
    EXPECT_TRUE(quiet.Notices().empty());
}

// A file the user made read-only is not replaced through the rename, whoever runs the program; a
// replaced file keeps its mode.
TEST(Config, ReadOnlyFileIsNotWrittenAndARewrittenFileKeepsItsMode) {
    TempFolder folder;
    const std::string old = "[OPTIONS]\nPlaySpeed=1000\n";
    WriteFile(folder.File(), old);
    fs::permissions(folder.File(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Config config(folder.File());
    // The folder allows a rename, so only the file's own mode can stop these two writes.
    DistinctSettings().Save(config);
    config.WriteInt("WINDOW", "EXPANDED", 0);
    EXPECT_EQ(ReadFile(folder.File()), old);
    EXPECT_EQ(fs::status(folder.File()).permissions(),
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Twinfold.ini"});

    // This mode is set explicitly because a newly created file would get its mode from the umask;
    // the writer has to carry it over to the replacement.
    const fs::perms mine = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(folder.File(), mine);
    config.WriteInt("OPTIONS", "PlaySpeed", 2000);
    EXPECT_EQ(ReadFile(folder.File()), "[OPTIONS]\nPlaySpeed=2000\n");
    EXPECT_EQ(fs::status(folder.File()).permissions(), mine);

    // Another user's file in a folder that anyone may write to: the folder would allow the rename, the
    // file itself does not allow the write. Only root can hand the file to a second user.
    if (::geteuid() != 0)
        return;
    fs::permissions(folder.File(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                       fs::perms::others_read);
    // Mode 0777 without the sticky bit lets any user rename over files here, so the folder gives
    // no protection.
    fs::permissions(folder.Path(), fs::perms::all);
    const int outcome = AsUnprivilegedUser([&] {
        Config theirs(folder.File());
        theirs.WriteInt("OPTIONS", "PlaySpeed", 3000);
        // Reading is allowed to others, so the second user must still see 2000 after the refused
        // write.
        return theirs.GetInt("OPTIONS", "PlaySpeed", 0) == 2000 ? 0 : 1;
    });
    ASSERT_NE(outcome, kCouldNotDropPrivileges);
    EXPECT_EQ(outcome, 0) << "the other user's file was replaced";
    EXPECT_EQ(ReadFile(folder.File()), "[OPTIONS]\nPlaySpeed=2000\n");
}
