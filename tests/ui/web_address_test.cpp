#include "ui/web_address.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// In this table a ticker address is also a web address, but not the reverse: plain http passes for
// the ticker only when the host is this machine.
struct AddressCase {
    const char* address;
    bool web;    // opened from a room entry
    bool ticker; // fetched as the ticker's file
};

const AddressCase kAddressCases[] = {
    {"https://games.example.com/room/7?x=1#top", true, true},
    {"http://games.example.com/room", true, false}, // plain http only from this machine
    {"  HTTPS://Games.Example.com  ", true, true},  // blanks around it, scheme in capitals
    {"http://127.0.0.1:8080/ticker.txt", true, true},
    {"http://127.12.0.9/t", true, true},
    {"http://localhost/t", true, true},
    {"http://[::1]:99/t", true, true},
    {"http://128.0.0.1/t", true, false},
    {"http://127.0.0.09/t", true, false}, // no address in Qt's reading: a host name for the resolver
    {"http://0x7f.0.0.1/t", true, true},  // Qt reads hexadecimal parts too: 127.0.0.1
    {"http://127.1/t", true, true},       // Qt reads it as 127.0.0.1, and connects there
    {"http://[::ffff:127.0.0.1]/t", true, true},
    {"http://[::2]/t", true, false},
    {"http://LOCALHOST:80/t", true, true},
    {"http://127.0.0.1.example.com/t", true, false},
    {"http://localhost@evil.example/t", false, false}, // a user name that hides the host
    {"", false, false},
    {"   ", false, false},
    {"file:///etc/passwd", false, false},
    {"ftp://files.example.com/x", false, false},
    {"javascript:alert(1)", false, false},
    {"xdg-open /bin/sh", false, false},
    {"/usr/bin/xterm", false, false},
    {"https://example.com/$(reboot)", true, true}, // no shell ever sees it: QDesktopServices, not system()
    {"https://example.com/a b", false, false},
    {"https://example.com/\"; rm -rf ~", false, false},
    {"https://example.com/`id`", false, false},
    {"https://", false, false},
    {"https:///path", false, false},
};

TEST(WebAddress, OnlyHttpAndHttpsWithAHostOpen) {
    for (const auto& c : kAddressCases) {
        SCOPED_TRACE(c.address);
        const AddressCheck web = CheckWebAddress(c.address);
        EXPECT_EQ(web.allowed, c.web);
        // The refusal text is empty exactly when the address is allowed.
        EXPECT_EQ(web.refusal.empty(), c.web);
        EXPECT_EQ(CheckTickerAddress(c.address).allowed, c.ticker);
    }
}

TEST(WebAddress, RefusalsAreOneSentenceNamingTheAddress) {
    EXPECT_EQ(CheckWebAddress("").refusal, "Not opened: the entry has no address.");
    EXPECT_EQ(CheckWebAddress("file:///etc/passwd").refusal,
              "Not opened: \"file:///etc/passwd\" is not a web address (only http and https are opened).");
    // The address has 106 characters. Quoted whole in the sentence above, which adds 69, it would
    // give 175, so the limit of 140 holds only if it is shortened.
    const std::string longAddress = "ftp://" + std::string(100, 'a');
    const std::string refusal = CheckWebAddress(longAddress).refusal;
    EXPECT_LT(refusal.size(), 140u) << refusal; // shortened for the status line
    // An escape byte would start a control sequence if the text were printed on a terminal.
    EXPECT_EQ(CheckWebAddress("ftp://x\n\x1b[2J").refusal.find('\x1b'), std::string::npos);
}

} // namespace
