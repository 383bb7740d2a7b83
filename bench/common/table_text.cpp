/*
 * Turns numbers, names and run facts into strings for printed tables, with no state kept between
 * calls.
 */
#include "table_text.h"

#include <ctime>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <thread>

namespace {

// Takes the first "model name" line and skips the colon and the space after it; without such a
// line the fallback is returned.
std::string CpuModel() {
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line))
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown processor";
}

std::string Today() {
    char text[32];
    std::time_t now = std::time(nullptr);
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    return text;
}

}  // namespace

std::string Fixed(double value, int decimals) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    std::string shown = text.str();
    // At two decimals -0.004 prints as "-0.00", which holds no digit from 1 to 9, so the sign
    // goes; -0.01 keeps it.
    if (shown.find_first_of("123456789") == std::string::npos && shown[0] == '-') shown.erase(0, 1);
    return shown;
}

std::string TableText(const std::string& text) {
    std::string escaped;
    for (char c : text) escaped += c == '|' ? std::string("\\|") : std::string(1, c);
    return escaped;
}

std::string RunFacts() {
    return Today() + ", " + std::to_string(std::thread::hardware_concurrency()) + " cores, " + CpuModel();
}
