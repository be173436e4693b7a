#pragma once
// Catches the application's message boxes for the lifetime of the object.
#include <string>
#include <vector>

#include "link/app_message.h"

namespace zn84::test {

class RecordedMessages {
  public:
    RecordedMessages()
        : previous_(SetAppMessageHandler([this](std::string_view t) { texts.emplace_back(t); })) {}
    ~RecordedMessages() { SetAppMessageHandler(previous_); }
    RecordedMessages(const RecordedMessages&) = delete;
    RecordedMessages& operator=(const RecordedMessages&) = delete;

    std::vector<std::string> texts;

  private:
    AppMessageHandler previous_;
};

}  // namespace zn84::test
