// Collects the log messages of one test instead of writing app.log.
#pragma once

#include <string>
#include <vector>

#include "log/log.h"

namespace mde::test {

class LogCapture {
public:
    LogCapture() {
        set_log_sink([this](std::string_view msg) { messages.emplace_back(msg); });
    }
    ~LogCapture() { set_log_sink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> messages;
};

}  // namespace mde::test
