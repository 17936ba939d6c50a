#pragma once

#include "engine/stop_notice.h"
#include "platform/idle_inhibitor.h"

#include <string>
#include <vector>

// An idle inhibit that counts what it was asked: holds taken and let go.
class FakeInhibitor final : public IdleInhibitor {
public:
    bool Hold() override {
        if (!holding)
            ++holds;
        holding = true;
        return true;
    }
    void Release() override {
        if (holding)
            ++releases;
        holding = false;
    }
    bool Holding() override { return holding; }
    std::string Words() const override { return "the test keeps the screen awake"; }

    bool holding = false;
    int holds = 0;
    int releases = 0;
};

// A notifier that keeps the notices it was given; while `works` is off it refuses them.
class FakeNotifier final : public StopNotifier {
public:
    bool Notify(const StopNotice& notice, std::string& problem) override {
        if (!works) {
            problem = "No desktop notification could be shown (no service).";
            ++refused;
            return false;
        }
        notices.push_back(notice);
        return true;
    }

    bool works = true;
    int refused = 0;
    std::vector<StopNotice> notices;
};
