/*
 * Installs a presenter that stores each box's text and answers IDOK, and on destruction puts back
 * what SetMessageBoxPresenter had returned.
 */
#include "message_box_recorder.h"

#include "user_interface.h"

namespace testsupport {

MessageBoxRecorder::MessageBoxRecorder() {
    replaced_ = SetMessageBoxPresenter([this](const std::u16string& text, const std::u16string&, UINT) {
        texts_.push_back(text);
        return IDOK;
    });
}

MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxPresenter(replaced_); }

}  // namespace testsupport
