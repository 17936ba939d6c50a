#pragma once

#include "settings/config.h"

#include <optional>
#include <string>
#include <vector>

// The Rooms menu: one item per entry of section ZorvikRooms of the settings file, built once at start-up.

constexpr int kFirstRoomId = 50000;
// The last command id the window answers; entries past it are listed but do nothing.
constexpr int kLastRoomId = 52000;
// The id of an entry that is listed but does nothing: no command has it, whatever the number of rooms.
constexpr int kInertRoomId = -1;

struct RoomItem {
    int id = 0;
    std::string caption; // the entry before its first '=' (the whole entry without one)
    std::string address; // the entry after its first '=', empty without one
};

// The items in file order, ids from kFirstRoomId up to kLastRoomId, then kInertRoomId. No section: no
// items.
std::vector<RoomItem> BuildRoomItems(const Config& config);

// The address of the item with command `id`; empty for an id outside the answered range or not listed.
std::optional<std::string> RoomAddress(const std::vector<RoomItem>& items, int id);
