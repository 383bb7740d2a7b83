#include "boxes/message_box_forms.h"

// Built without a desktop toolkit: there is never a window to show.
bool ShowWindowBox(const std::string&, const std::string&) { return false; }
