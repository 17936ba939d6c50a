#pragma once

// A fresh folder for each test and the history file's path in it, where the program puts the file in a
// data folder; shared by the store's tests and the recorder's.
#include "history/history_store.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <string>

class HistoryTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::string path = HistoryStore::PathIn(folder.Path().string());
};
