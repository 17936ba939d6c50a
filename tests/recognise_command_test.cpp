// The recognise command on screenshots of the practice table.
#include "app/command_line.h"
#include "support/fixtures.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

// Takes the arguments by value because the command name is put in front of them. Both streams are
// captured as strings, so a test can compare output and messages separately.
CommandRun Recognise(std::vector<std::string> args) {
    args.insert(args.begin(), "recognise");
    std::ostringstream out, err;
    const int status = RunCommandLine(args, out, err);
    return {status, out.str(), err.str()};
}

TEST(RecogniseCommand, ReadsABrowserWindowScreenshot) {
    const Fixture& f = FixtureNamed("window/raised-left.png");
    const CommandRun r = Recognise({f.Path()});
    EXPECT_EQ(r.status, 0) << r.err;
    // The origin lies (89, 19) inside the game area: 339 - 250 = 89 and 141 - 122 = 19. The bare
    // game area below shows the same offset, with its area starting at (0, 0).
    EXPECT_EQ(r.out, "game: origin (339, 141), game area from (250, 122)\n"
                     "screen: none\n"
                     "position: " +
                         f.position +
                         "\n"
                         "status: Monitoring game...\n");
}

TEST(RecogniseCommand, ReadsTheBareGameArea) {
    const Fixture& f = FixtureNamed("area-seed-2024.png");
    const CommandRun r = Recognise({f.Path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("game: origin (89, 19), game area from (0, 0)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("position: " + f.position + "\n"), std::string::npos) << r.out;
}

TEST(RecogniseCommand, NamesTheScreenRowInsteadOfAPosition) {
    const CommandRun r = Recognise({FixtureNamed("window/screen-12-game-over.png").Path()});
    EXPECT_EQ(r.status, 0) << r.err;
    // A recognised screen is still a success with status 0; the position line stays in the output
    // and says that nothing was read.
    EXPECT_NE(r.out.find(
                  "screen: row 12, game over (PLAY AGAIN)\nposition: not read\nstatus: Monitoring game...\n"),
              std::string::npos)
        << r.out;
}

TEST(RecogniseCommand, TakesAGivenOrigin) {
    const Fixture& f = FixtureNamed("window/meter-2.png");
    const CommandRun given = Recognise({f.Path(), "--origin", "339,141"});
    EXPECT_EQ(given.status, 0) << given.err;
    EXPECT_NE(given.out.find("game: origin (339, 141), game area from (250, 122) as given\n"),
              std::string::npos);
    EXPECT_NE(given.out.find("position: " + f.position + "\n"), std::string::npos) << given.out;
    // One pixel off, nothing lies where the cards are looked for.
    const CommandRun off = Recognise({f.Path(), "--origin", "340,141"});
    // A given origin that fits the picture is accepted even if no cards are found there, so the
    // status stays 0 and just the position differs.
    EXPECT_EQ(off.status, 0);
    EXPECT_EQ(off.out.find("position: " + f.position), std::string::npos) << off.out;
}

TEST(RecogniseCommand, BadInputGivesAClearMessage) {
    const std::string dir = std::string(TWINFOLD_SOURCE_DIR) + "/tests/fixtures/";
    // Status 1 stands for a file that cannot be used, status 2 for arguments that are wrong in
    // themselves. Origin 0,0 is refused because the game area would have to start at (-89, -19),
    // outside the picture.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{dir + "missing.png"}, 1, "no such file"},
        {{dir + "fixtures.txt"}, 1, "not a PNG picture"},
        {{std::string(TWINFOLD_SOURCE_DIR) + "/resources/bitmaps/5093.png"}, 1, "no game found"},
        {{dir + "ranks/A-plain.png", "--origin", "0,0"}, 2, "--origin 0,0"},
        {{dir + "ranks/A-plain.png", "--origin", "12"}, 2, "--origin must be X,Y"},
        {{dir + "window/meter-2.png", "--origin", "1000,141"}, 2, "--origin 1000,141 lies outside the"},
        {{dir + "window/meter-2.png", "--origin", "339,5000"}, 2, "--origin 339,5000 lies outside the"},
        {{dir + "window"}, 1, "not a regular file"},
        {{}, 2, "missing IMAGE.png"},
    };
    for (const auto& c : cases) {
        const CommandRun r = Recognise(c.args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // A failed run must leave standard output empty, so that a caller reading it never takes
        // part of a result for a whole one.
        EXPECT_EQ(r.out, "");
    }
}

// A PNG signature, a header chunk claiming `width` x `height` and an empty data chunk: what a reader
// that trusts the header would allocate for before it finds that no pixels follow.
std::string PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    // The bitwise CRC-32 that PNG uses: it starts with all bits set, takes the low bit first and
    // is inverted at the end. It must be right, or a reader could refuse the file for its checksum
    // before it looks at the size.
    const auto crc32 = [](const std::string& bytes) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (const unsigned char b : bytes) {
            crc ^= b;
            for (int k = 0; k < 8; ++k)
                crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        return ~crc;
    };
    // PNG stores numbers with the highest byte first; each cast keeps the low eight bits, so 600
    // becomes the bytes 00 00 02 58.
    const auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    // The explicit length 5 keeps the zero bytes, at which a plain C string would end. The chunk's
    // data is 4 + 4 + 5 = 13 bytes, the length written below; the type name is not counted in it
    // but is covered by the checksum.
    const std::string chunk = "IHDR" + be32(width) + be32(height) + std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + chunk + be32(crc32(chunk)) + be32(0) + "IDAT" +
           be32(crc32("IDAT"));
}

// Owns a new temporary folder and removes it with its contents when the test ends, also after a
// failed assertion.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "twinfold-recognise-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so it needs a writable buffer, and
        // the path is taken from it afterwards.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        m_path = pattern;
    }
    ~ScratchFolder() {
        // With an error code remove_all reports a failure there instead of throwing a filesystem
        // error, which must not leave a destructor.
        std::error_code error;
        fs::remove_all(m_path, error);
    }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

// A header's claimed size is checked before any pixel memory is taken; a pipe is never opened.
TEST(RecogniseCommand, RefusesHugeHeadersAndSpecialFiles) {
    const ScratchFolder folder;
    // The sizes test separate limits: 16385 x 10 is just 163,850 pixels, so its width alone must
    // refuse it, while 9000 x 9000 has shorter sides but 81 million pixels.
    const struct {
        const char* name;
        std::uint32_t width, height;
        const char* message;
    } pictures[] = {
        {"enormous.png", 1000000, 1000000, "the picture is too large"},
        {"wide.png", 16385, 10, "the picture is too large"},
        {"large.png", 9000, 9000, "the picture is too large"},
        {"truncated.png", 600, 500, "not a PNG picture"}, // a sane size, but no pixels follow
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the command reads it.
        std::ofstream(folder.File(p.name), std::ios::binary) << PngHeaderOnly(p.width, p.height);
        const CommandRun r = Recognise({folder.File(p.name)});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(p.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }

    const std::string fifo = folder.File("pipe.png");
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so a
    // command that opened it would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const CommandRun r = Recognise({fifo});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
}

} // namespace
