// Everything the program calls of the platform.
#pragma once

#include <iostream>

#include "com_runtime.h"
#include "console_runtime.h"
#include "directshow.h"
#include "ole_automation.h"
#include "result_codes.h"
#include "safe_release.h"
#include "user_interface.h"
