// The recognise command on screenshots of the practice table.
#include "app/command_line.h"
#include "engine/game_screens.h"
#include "support/fixtures.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

// Status and both texts of one recognise run; a refused run is expected to leave `out` empty.
struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

// Puts the command word in front, so callers give only the picture and its options. The vector is
// taken by value because it is changed here.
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
    // The origin lies 89 pixels right of and 19 below the corner of the game area: 339 - 250 and
    // 141 - 122. The whole output is compared, so a new or reordered line in the report fails
    // here.
    EXPECT_EQ(r.out, "game: origin (339, 141), game area from (250, 122)\n"
                     "game screen: none\n"
                     "position: " +
                         f.position +
                         "\n"
                         "status: Monitoring game...\n");
}

// A page shown enlarged: the game area starts where the scale puts it, and the scale is named.
TEST(RecogniseCommand, ReadsAScreenshotAtADisplayScaleAndNamesTheScale) {
    // The distance from area to origin grows with the scale, to within two pixels: 89 across
    // becomes 135 at 150 % (89 * 1.5 is 133.5) and 179 at 200 %.
    const struct {
        const char* file;
        const char* game;
    } cases[] = {
        {"scaled/seed-1-1.5.png", "game: origin (509, 211), game area from (374, 181) shown at 150 %\n"},
        {"scaled/no-cell-2.png", "game: origin (678, 280), game area from (499, 241) shown at 200 %\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto scaled = LoadScaledFixtures();
        const auto f = std::find_if(scaled.begin(), scaled.end(),
                                    [&](const ScaledFixture& s) { return s.file == c.file; });
        // A file name that is not in the list gives end(), which must not be dereferenced below.
        ASSERT_NE(f, scaled.end());
        const CommandRun r = Recognise({f->Path()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(c.game) + "game screen: none\nposition: " + f->position +
                             "\nstatus: Monitoring game...\n");
    }
}

TEST(RecogniseCommand, ReadsTheBareGameArea) {
    const Fixture& f = FixtureNamed("area-seed-2024.png");
    const CommandRun r = Recognise({f.Path()});
    EXPECT_EQ(r.status, 0) << r.err;
    // The picture is the game area itself, so the area starts at (0, 0) and the origin is just the
    // offset (89, 19).
    EXPECT_NE(r.out.find("game: origin (89, 19), game area from (0, 0)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("position: " + f.position + "\n"), std::string::npos) << r.out;
}

// A screen of the game lying over the table is a valid answer: the status stays 0 and the position
// line says that it was not read.
TEST(RecogniseCommand, NamesTheScreenRowInsteadOfAPosition) {
    const CommandRun r = Recognise({FixtureNamed("window/screen-12-game-over.png").Path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(
        r.out.find("game screen: game over (PLAY AGAIN)\nposition: not read\nstatus: Monitoring game...\n"),
        std::string::npos)
        << r.out;
}

TEST(RecogniseCommand, TakesAGivenOrigin) {
    const Fixture& f = FixtureNamed("window/meter-2.png");
    const CommandRun given = Recognise({f.Path(), "--origin", "339,141"});
    EXPECT_EQ(given.status, 0) << given.err;
    // The area is worked out from the given origin by taking off the same offset: (339 - 89, 141 -
    // 19) is (250, 122).
    EXPECT_NE(given.out.find("game: origin (339, 141), game area from (250, 122) as given\n"),
              std::string::npos);
    EXPECT_NE(given.out.find("position: " + f.position + "\n"), std::string::npos) << given.out;
    // One pixel off, nothing lies where the cards are looked for.
    const CommandRun off = Recognise({f.Path(), "--origin", "340,141"});
    // An origin inside the picture that matches no cards is still accepted, so the status says
    // nothing about whether the position was read.
    EXPECT_EQ(off.status, 0);
    EXPECT_EQ(off.out.find("position: " + f.position), std::string::npos) << off.out;
}

// A given origin of a page shown enlarged, as the command prints it, with the scale: the game area is
// fitted to it (to a fraction of a pixel that reads the same) and read as when the game is found; without
// the scale nothing is read.
TEST(RecogniseCommand, TakesAGivenOriginAtAScale) {
    // The expected first line is split in two because the corner of the game area between the
    // parts may differ slightly from the one found without --origin.
    const struct {
        const char* file;
        const char* origin;
        const char* scale;
        const char* game; // the first line up to the game area, and after it
        const char* shown;
    } cases[] = {
        {"scaled/seed-1-1.5.png", "509,211", "150", "game: origin (509, 211), game area from (",
         ") shown at 150 % as given\n"},
        {"scaled/no-cell-2.png", "678,280", "200", "game: origin (678, 280), game area from (",
         ") shown at 200 % as given\n"},
        {"scaled/screen-13-start-1.25.png", "424,176", "125", "game: origin (424, 176), game area from (",
         ") shown at 125 % as given\n"},
        {"scaled/seed-1-1.2.png", "407,169", "120", "game: origin (407, 169), game area from (",
         ") shown at 120 % as given\n"},
        {"scaled/seed-1-2.5.png", "849,352", "250", "game: origin (849, 352), game area from (",
         ") shown at 250 % as given\n"},
    };
    // Loaded once, outside the loop: `f` points into this list and stays valid while the list
    // lives.
    const auto scaled = LoadScaledFixtures();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto f = std::find_if(scaled.begin(), scaled.end(),
                                    [&](const ScaledFixture& s) { return s.file == c.file; });
        ASSERT_NE(f, scaled.end());
        const CommandRun found = Recognise({f->Path()});
        // The same picture is read twice, once by searching and once from the given origin and
        // scale, so that the two reports can be compared.
        const CommandRun given = Recognise({f->Path(), "--origin", c.origin, "--scale", c.scale});
        EXPECT_EQ(given.status, 0) << given.err;
        const std::string first = given.out.substr(0, given.out.find('\n') + 1);
        EXPECT_EQ(first.rfind(c.game, 0), 0u) << first;
        // The search for ')' starts after the fixed beginning, which already holds the bracket
        // closing the origin. What it finds closes the game area, and from there on the line must
        // match to its newline.
        EXPECT_EQ(first.substr(first.find(')', std::strlen(c.game))), c.shown) << first;
        // From the first newline on, screen, position and status must equal those of the run that
        // found the game by itself.
        EXPECT_EQ(given.out.substr(given.out.find('\n')), found.out.substr(found.out.find('\n')));
        // Screen 0 means that the table is in view with no screen over it, so there is a position
        // to compare; other pictures are checked by the name of their screen.
        if (f->screen == 0) {
            EXPECT_NE(given.out.find("position: " + f->position + "\n"), std::string::npos) << given.out;
            const CommandRun unscaled = Recognise({f->Path(), "--origin", c.origin});
            EXPECT_EQ(unscaled.out.find("position: " + f->position), std::string::npos) << unscaled.out;
        } else {
            EXPECT_NE(given.out.find(std::string("game screen: ") +
                                     GameScreenName(static_cast<GameScreen>(f->screen)) + "\n"),
                      std::string::npos)
                << given.out;
        }
    }
}

TEST(RecogniseCommand, BadInputGivesAClearMessage) {
    const std::string dir = std::string(TWINFOLD_SOURCE_DIR) + "/tests/fixtures/";
    // Status 1 is for a picture that cannot be read or shows no game, status 2 for arguments that
    // are missing, malformed or do not suit the picture.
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
        {{dir + "window/meter-2.png", "--origin", "339,141", "--scale", "350"}, 2, "--scale"},
        {{dir + "window/meter-2.png", "--origin", "339,141", "--scale", "1.5"}, 2, "--scale"},
        {{dir + "window/meter-2.png", "--scale", "150"}, 2, "--scale is given with --origin only"},
        {{}, 2, "missing IMAGE.png"},
    };
    for (const auto& c : cases) {
        const CommandRun r = Recognise(c.args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Nothing may be printed before the input is known to be usable, or a script could take
        // half a report for an answer.
        EXPECT_EQ(r.out, "");
    }
}

// A PNG signature, a header chunk claiming `width` x `height` and an empty data chunk: what a reader
// that trusts the header would allocate for before it finds that no pixels follow.
std::string PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    // The CRC-32 that PNG uses, worked out bit by bit. Inside this function the name hides zlib's
    // crc32. Bytes are read as unsigned char, since a negative char would spread its sign over the
    // upper bits of the sum.
    const auto crc32 = [](const std::string& bytes) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (const unsigned char b : bytes) {
            crc ^= b;
            for (int k = 0; k < 8; ++k)
                crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        return ~crc;
    };
    const auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    // The length 5 is given because the literal holds zero bytes, at which it would otherwise be
    // cut off. With two sizes of four bytes each, the header data comes to the 13 bytes announced
    // below.
    const std::string chunk = "IHDR" + be32(width) + be32(height) + std::string("\x08\x06\x00\x00\x00", 5);
    // A chunk's checksum covers its type and data but not its length, so that of the empty data
    // chunk is taken over "IDAT" alone.
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + chunk + be32(crc32(chunk)) + be32(0) + "IDAT" +
           be32(crc32("IDAT"));
}

// A header's claimed size is checked before any pixel memory is taken; a pipe is never opened.
TEST(RecogniseCommand, RefusesHugeHeadersAndSpecialFiles) {
    const TempFolder folder;
    // The rows reach different limits: 16385 x 10 is only 163850 pixels but one side is too long,
    // while 9000 x 9000 has shorter sides but 81 million pixels. 600 x 500 passes the size check
    // and fails only when its pixels are missing.
    const struct {
        const char* name;
        std::uint32_t width, height;
        const char* message;
    } pictures[] = {
        {"enormous.png", 1000000, 1000000, "the picture is too large"},
        {"wide.png", 16385, 10, "the picture is too large"},
        {"large.png", 9000, 9000, "the picture is too large"},
        {"truncated.png", 600, 500, "the PNG picture is damaged: the file ends early"}, // no pixels follow
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before the command reads it.
        std::ofstream(folder.File(p.name), std::ios::binary) << PngHeaderOnly(p.width, p.height);
        const CommandRun r = Recognise({folder.File(p.name)});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(p.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }

    // A whole picture with one byte of its header's checksum changed.
    std::ifstream in(FixtureNamed("window/meter-2.png").Path(), std::ios::binary);
    // The extra brackets round the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Index 29 is the first byte of the checksum. XOR with a value other than zero changes the
    // byte whatever it was, so the damage does not depend on the picture.
    bytes[8 + 8 + 13] ^= 0x55; // after the signature, the chunk's length and type, and its 13 bytes
    std::ofstream(folder.File("bad-checksum.png"), std::ios::binary) << bytes;
    const CommandRun bad = Recognise({folder.File("bad-checksum.png")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("the PNG picture is damaged: IHDR: CRC error"), std::string::npos) << bad.err;

    // Opening a pipe for reading waits until someone writes to it. Nobody does here, so a reader
    // that opened it before checking the kind of file would hang the test.
    const std::string fifo = folder.File("pipe.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const CommandRun r = Recognise({fifo});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
}

// Highest byte first, as PNG stores its numbers: 600 is 0x0258 and becomes the bytes 00 00 02 58.
std::string Be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// Length, type, data and checksum in the order PNG wants. The length counts the data alone, while
// the checksum runs over type and data, which is why those two are joined first.
std::string Chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    return Be32(static_cast<std::uint32_t>(data.size())) + body + Be32(crc);
}

std::string Deflate(const std::string& data) {
    // compressBound gives the most room the result can need. compress2 then replaces `size` with
    // the length really used, and the resize cuts off the unused zeros, which would otherwise end
    // up in the chunk.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

// `picture` saved with 16 bits a sample and no colour chunks, each 8-bit value v as v * 257.
void SaveSixteenBit(const PixelImage& picture, const std::string& path) {
    std::string rows;
    for (int y = 0; y < picture.Height(); ++y) {
        rows += '\0'; // no filter
        for (int x = 0; x < picture.Width(); ++x)
            for (const int shift : {16, 8, 0}) {
                // Shifts of 16, 8 and 0 pick red, green and blue in turn. Writing the byte twice
                // makes the 16-bit sample v * 257: 0x80 becomes 0x8080, which is 128 * 257 =
                // 32896.
                const auto v = static_cast<char>(picture.Row(y)[x] >> shift);
                rows += v;
                rows += v;
            }
    }
    const std::string header = Be32(static_cast<std::uint32_t>(picture.Width())) +
                               Be32(static_cast<std::uint32_t>(picture.Height())) +
                               std::string("\x10\x02\x00\x00\x00", 5);
    std::ofstream(path, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << Chunk("IHDR", header)
                                          << Chunk("IDAT", Deflate(rows)) << Chunk("IEND", "");
}

TEST(RecogniseCommand, ASixteenBitScreenshotReadsAsItsEightBitTwin) {
    const TempFolder folder;
    const Fixture& f = FixtureNamed("window/raised-left.png");
    PixelImage eight;
    ASSERT_TRUE(eight.LoadPng(f.Path()));
    SaveSixteenBit(eight, folder.File("sixteen.png"));
    PixelImage sixteen;
    ASSERT_EQ(sixteen.ReadPng(folder.File("sixteen.png")), PixelImage::PngRead::Read);
    EXPECT_EQ(sixteen.Width(), eight.Width());
    // Compared before the command is run, so that a fault in reading the samples shows up here and
    // not as a puzzling difference in the report.
    EXPECT_TRUE(sixteen.Pixels() == eight.Pixels()) << "the 16-bit samples were not read as sRGB";

    const CommandRun r = Recognise({folder.File("sixteen.png")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, Recognise({f.Path()}).out);
}

// The highest resident memory so far, which Linux gives in kilobytes. It never goes down during a
// process, so only the growth between two calls says anything.
long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A small picture whose compressed text chunks unpack to 700 MB: read in a process of its own, whose
// peak memory grows by far less than that.
TEST(RecogniseCommand, TextChunksTakeNoMemory) {
    const TempFolder folder;
    // Seven million equal characters shrink to a tiny stream. It is compressed once and put into
    // 100 chunks, which gives the 700 MB when unpacked.
    const std::string text = Deflate(std::string(7'000'000, ' '));
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) +
                      Chunk("IHDR", Be32(8) + Be32(8) + std::string("\x08\x02\x00\x00\x00", 5));
    for (int i = 0; i < 100; ++i)
        png += Chunk("zTXt", std::string("Comment\0\0", 9) + text);
    // Eight rows of one filter byte and eight pixels of three bytes make 200 bytes, exactly what
    // the header promises, so the picture itself is valid and has to be read.
    png += Chunk("IDAT", Deflate(std::string(8 * (1 + 8 * 3), '\0'))) + Chunk("IEND", "");
    const std::string path = folder.File("text-bomb.png");
    std::ofstream(path, std::ios::binary) << png;
    // The child exits with 0 only if the picture was read and the peak grew by less than 64 MiB.
    // Both are needed: a reader that refused the file would also use little memory.
    EXPECT_EXIT(
        {
            constexpr long kAllowedGrowthKilobytes = 64 * 1024;
            const long before = PeakKilobytes();
            PixelImage picture;
            const bool read = picture.ReadPng(path) == PixelImage::PngRead::Read && picture.Width() == 8;
            std::exit(read && PeakKilobytes() - before < kAllowedGrowthKilobytes ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
