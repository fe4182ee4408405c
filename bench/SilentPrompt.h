#pragma once
// The database checks' questions answered No, their messages on stderr: benches run unattended.

#include <cstdio>
#include <string>

#include "core/AdminPrompt.h"

namespace bench {

class SilentPrompt : public core::IAdminPrompt {
public:
    bool Ask(core::MessageKind, const std::string&) override { return false; }
    void Tell(core::MessageKind, const std::string& text) override {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    void ProgressShow(int, int) override {}
    void ProgressStep() override {}
    void ProgressHide() override {}
};

}  // namespace bench
