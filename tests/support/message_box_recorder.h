// Answers the program's message boxes while it lives and keeps their texts, in order.
#pragma once

#include <string>
#include <vector>

#include "message_box_presenter.h"

namespace testsupport {

class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    const std::vector<std::u16string>& Texts() const { return texts_; }

private:
    std::vector<std::u16string> texts_;
    MessageBoxPresenter replaced_;
};

}  // namespace testsupport
