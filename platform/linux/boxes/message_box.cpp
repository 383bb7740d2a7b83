/*
 * Shows a message box through a replaceable presenter. MessageBoxW turns its arguments into
 * strings and passes them to the current presenter, which by default tries a window, then the
 * terminal, then standard error.
 */
#include <mutex>
#include <utility>

#include "boxes/message_box_forms.h"
#include "com/utf8.h"
#include "message_box_presenter.h"
#include "user_interface.h"

namespace {

// A window where a display can be opened, else a box on the terminal, else standard error.
int PresentWherePossible(const std::u16string& text, const std::u16string& caption, UINT) {
    std::string textUtf8 = Utf8FromUtf16(text);
    std::string captionUtf8 = Utf8FromUtf16(caption);
    if (!ShowWindowBox(textUtf8, captionUtf8) && !ShowTerminalBox(textUtf8, captionUtf8)) {
        ShowStandardErrorBox(textUtf8, captionUtf8);
    }
    return IDOK;
}

std::mutex presenterLock;
MessageBoxPresenter currentPresenter = PresentWherePossible;

MessageBoxPresenter CurrentPresenter() {
    // The presenter is returned as a copy, so the lock is free again while a box is up.
    std::lock_guard<std::mutex> hold(presenterLock);
    return currentPresenter;
}

}  // namespace

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter) {
    std::lock_guard<std::mutex> hold(presenterLock);
    // An empty presenter restores the default; the previous one goes back to the caller.
    return std::exchange(currentPresenter, presenter ? std::move(presenter) : PresentWherePossible);
}

int MessageBoxW(HWND, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
    // A null pointer counts as empty text.
    std::u16string text = lpText ? lpText : u"";
    std::u16string caption = lpCaption ? lpCaption : u"";
    return CurrentPresenter()(text, caption, uType);
}
