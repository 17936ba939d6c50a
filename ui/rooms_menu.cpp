/*
 * Turns a settings section into menu items whose command ids encode their position, so an id leads
 * straight back to its address.
 */
#include "ui/rooms_menu.h"

std::vector<RoomItem> BuildRoomItems(const Config& config) {
    std::vector<std::string> names, values;
    config.GetSection("ZorvikRooms", names, values);
    std::vector<RoomItem> items;
    items.reserve(names.size());
    // That makes 2001 ids: index 0 gets 50000, index 2000 gets 52000, and index 2001 gets -1.
    constexpr auto kAnswered = static_cast<std::size_t>(kLastRoomId - kFirstRoomId + 1);
    for (std::size_t i = 0; i < names.size(); ++i)
        items.push_back(
            {i < kAnswered ? kFirstRoomId + static_cast<int>(i) : kInertRoomId, names[i], values[i]});
    return items;
}

std::optional<std::string> RoomAddress(const std::vector<RoomItem>& items, int id) {
    if (id < kFirstRoomId || id > kLastRoomId)
        return std::nullopt;
    const auto index = static_cast<std::size_t>(id - kFirstRoomId);
    if (index >= items.size())
        return std::nullopt;
    return items[index].address;
}
