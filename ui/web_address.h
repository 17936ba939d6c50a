#pragma once

#include <string>
#include <string_view>

// Which addresses the program hands to the desktop's browser. Addresses come from the settings file,
// which anyone who can write the program's folder can change, so only plain web addresses pass: an
// empty entry, a local file, another scheme or a text that looks like a command is refused. Where the
// host decides, it is taken as Qt's network code reads it, which is what it connects to.

struct AddressCheck {
    bool allowed = false;
    std::string refusal; // one sentence for the status line when not allowed
};

// An http or https address with a host and without blanks, control characters or shell quoting.
AddressCheck CheckWebAddress(std::string_view address);

// The ticker's announcement file: https anywhere, plain http only from this machine (127.0.0.0/8,
// localhost, [::1]), nothing else. The same check holds for every address a download is redirected to.
AddressCheck CheckTickerAddress(std::string_view address);

// The scheme ("http", "https", lower case) and the host (brackets of an IPv6 host removed) of a web
// address; empty strings when it has no "scheme://host" form.
struct WebAddressParts {
    std::string scheme;
    std::string host;
};
WebAddressParts SplitWebAddress(std::string_view address);

// Whether a host, as Qt reads it from an address, is this machine: the name "localhost" or an address
// that QHostAddress reads as loopback. A text that is no address in Qt's reading ("127.0.0.09") is a
// name for the resolver, and no loopback.
bool IsLoopbackHost(std::string_view host);
