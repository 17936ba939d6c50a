#pragma once

#include <string>
#include <string_view>

// Which addresses the program hands to the desktop's browser. Addresses come from the settings file,
// which anyone who can write the program's folder can change, so only plain web addresses pass: an
// empty entry, a local file, another scheme or a text that looks like a command is refused. These
// checks need no toolkit.

struct AddressCheck {
    bool allowed = false;
    std::string refusal; // one sentence for the status line when not allowed
};

// An http or https address with a host and without blanks, control characters or shell quoting.
AddressCheck CheckWebAddress(std::string_view address);

// The ticker's announcement file: https anywhere, plain http only from this machine (127.0.0.0/8,
// localhost, [::1]), nothing else.
AddressCheck CheckTickerAddress(std::string_view address);

// The scheme ("http", "https", lower case) and the host (brackets of an IPv6 host removed) of a web
// address; empty strings when it has no "scheme://host" form.
struct WebAddressParts {
    std::string scheme;
    std::string host;
};
WebAddressParts SplitWebAddress(std::string_view address);

bool IsLoopbackHost(std::string_view host);
