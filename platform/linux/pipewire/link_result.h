// The result code for a link that PipeWire refused or could not bring up.
#pragma once

#include "result_codes.h"

// res: PipeWire's negative errno. A port that is gone (the device went) and a connection that
// ended are told apart, as a sound server's start failures are.
HRESULT ResultFromLinkError(int res);
