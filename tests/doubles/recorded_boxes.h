// A message box presenter for tests: every box is answered at once with OK and kept, so that a
// test can check how many boxes were shown and what they said. The presenter it replaced comes
// back when it goes.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "message_box_presenter.h"
#include "user_interface.h"

namespace test_support {

struct ShownBox {
    std::u16string text;
    std::u16string caption;
    UINT type;
};

class RecordedBoxes {
public:
    RecordedBoxes()
        : shown_(std::make_shared<std::vector<ShownBox>>()),
          replaced_(SetMessageBoxPresenter([shown = shown_](const std::u16string& text, const std::u16string& caption,
                                                              UINT type) {
              shown->push_back(ShownBox{text, caption, type});
              return IDOK;
          })) {}
    ~RecordedBoxes() { SetMessageBoxPresenter(std::move(replaced_)); }

    RecordedBoxes(const RecordedBoxes&) = delete;
    RecordedBoxes& operator=(const RecordedBoxes&) = delete;

    const std::vector<ShownBox>& Shown() const { return *shown_; }

private:
    std::shared_ptr<std::vector<ShownBox>> shown_;
    MessageBoxPresenter replaced_;
};

}  // namespace test_support
