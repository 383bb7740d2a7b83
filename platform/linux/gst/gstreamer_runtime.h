// GStreamer is started once, by the first platform object that needs it.
#pragma once

#include "com_base.h"

HRESULT StartGStreamer();
