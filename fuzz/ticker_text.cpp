// Fuzz entry point for the announcement file of the news ticker: the file comes from the network, so
// any bytes must parse quietly, and the selection and the scroller must cope with whatever was parsed.
#include "news/ticker_text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto records = ParseTickerText(text);
    for (long long elapsed : {0LL, 1LL, 1LL << 40}) {
        const std::string shown = SelectTickerText(records, TickerKeywords(), 1700000000, elapsed);
        std::u32string wide(shown.begin(), shown.end());
        TickerScroller scroller;
        for (std::size_t fits : {std::size_t{0}, std::size_t{3}, wide.size()})
            scroller.Frame(wide, fits);
    }
    return 0;
}
