// What shows a message box. The platform picks the form that fits where the program runs;
// a caller may put its own presenter in place (a test that answers the boxes itself).
#pragma once

#include <functional>
#include <string>

#include "com_base.h"

// Shows the box and returns once the user has dismissed it, with the button chosen.
using MessageBoxPresenter = std::function<int(const std::u16string& text, const std::u16string& caption, UINT type)>;

// Puts a presenter in place and returns the one it replaced.
MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter);
