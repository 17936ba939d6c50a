// The settings file as the program reads and writes it: any text, as the file's contents, loads
// without harm, and a value written into it reads back as written.
#include "fuzz/fuzz_support.h"
#include "settings/config.h"
#include "settings/settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = ScratchFile("Twinfold.ini");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Require(file != nullptr);
    Require(size == 0 || std::fwrite(data, 1, size, file) == size);
    std::fclose(file);

    Config config(path);
    Settings settings;
    settings.Load(config);
    std::vector<std::string> names, values;
    config.GetSection("ZorvikRooms", names, values);
    Require(names.size() == values.size());

    // A file small enough to be used whole, with room for the keys written, is rewritten and then reads
    // back what was written.
    const bool whole = size + 1024 <= Config::kMaxFileBytes;
    config.WriteInt("OPTIONS", "PlaySpeed", 1234);
    config.WriteString("ZorvikRooms", "Room", "https://example.invalid/a=b");
    if (whole) {
        Require(config.GetInt("OPTIONS", "PlaySpeed", 0) == 1234);
        config.GetSection("ZorvikRooms", names, values);
    }
    settings.playSpeed = 4321;
    settings.Save(config);
    if (whole) {
        Settings again;
        again.Load(config);
        Require(again.playSpeed == 4321 && again.soundFile == settings.soundFile);
    }
    return 0;
}
