// What the program's console streams wrote while a call ran, flushed or not.
#pragma once

#include <iostream>
#include <string>

#include "stdout_capture.h"

template <typename Call>
std::string ConsoleTextOf(Call call) {
    test_support::StdoutCapture capture;
    call();
    std::cout.flush();
    std::wcout.flush();
    return capture.Text();
}
