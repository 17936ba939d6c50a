#include "ui/web_address.h"

#include <algorithm>
#include <cctype>

namespace {

// Longer than any room address; a longer text is more likely pasted by mistake.
constexpr std::size_t kMaxAddressLength = 2048;

std::string Lower(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The address as the user wrote it, shortened for one status line.
std::string Quoted(std::string_view address) {
    constexpr std::size_t kShown = 60;
    std::string shown;
    for (char c : address.substr(0, kShown))
        shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    if (address.size() > kShown)
        shown += "...";
    return "\"" + shown + "\"";
}

// Characters that no address needs and that a command line would give meaning to.
bool HasUnsafeCharacter(std::string_view address) {
    return std::ranges::any_of(address, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\' || c == '<' ||
               c == '>' || c == '|' || c == '^' || c == '{' || c == '}';
    });
}

bool IsDecimalByte(std::string_view part) {
    if (part.empty() || part.size() > 3 ||
        !std::ranges::all_of(part, [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return std::stoi(std::string(part)) <= 255;
}

} // namespace

WebAddressParts SplitWebAddress(std::string_view address) {
    const auto colon = address.find("://");
    if (colon == std::string_view::npos || colon == 0)
        return {};
    WebAddressParts parts;
    parts.scheme = Lower(address.substr(0, colon));
    std::string_view rest = address.substr(colon + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    // A user name before the host ("http://localhost@evil.example") would hide the real host.
    if (rest.find('@') != std::string_view::npos)
        return {};
    if (rest.starts_with('[')) {
        const auto close = rest.find(']');
        if (close == std::string_view::npos)
            return {};
        parts.host = Lower(rest.substr(1, close - 1));
        return parts;
    }
    parts.host = Lower(rest.substr(0, rest.find(':')));
    return parts;
}

bool IsLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "::1")
        return true;
    // Dotted IPv4 in 127.0.0.0/8, four decimal parts.
    int parts = 0;
    std::string_view rest = host;
    bool first = true;
    while (true) {
        const auto dot = rest.find('.');
        const std::string_view part = rest.substr(0, dot);
        if (!IsDecimalByte(part) || (first && part != "127"))
            return false;
        first = false;
        ++parts;
        if (dot == std::string_view::npos)
            break;
        rest.remove_prefix(dot + 1);
    }
    return parts == 4;
}

AddressCheck CheckWebAddress(std::string_view address) {
    address = Trim(address);
    if (address.empty())
        return {false, "Not opened: the entry has no address."};
    if (address.size() > kMaxAddressLength)
        return {false, "Not opened: the address is longer than " + std::to_string(kMaxAddressLength) +
                           " characters."};
    const WebAddressParts parts = SplitWebAddress(address);
    if (parts.scheme != "http" && parts.scheme != "https")
        return {false,
                "Not opened: " + Quoted(address) + " is not a web address (only http and https are opened)."};
    if (parts.host.empty())
        return {false, "Not opened: " + Quoted(address) + " names no host."};
    if (HasUnsafeCharacter(address))
        return {false, "Not opened: " + Quoted(address) + " contains blanks or quoting characters."};
    return {true, {}};
}

AddressCheck CheckTickerAddress(std::string_view address) {
    AddressCheck web = CheckWebAddress(address);
    if (!web.allowed)
        return web;
    const WebAddressParts parts = SplitWebAddress(Trim(address));
    if (parts.scheme == "http" && !IsLoopbackHost(parts.host))
        return {false, "Ticker off: " + Quoted(Trim(address)) +
                           " is plain http; only https is fetched from another machine."};
    return {true, {}};
}
