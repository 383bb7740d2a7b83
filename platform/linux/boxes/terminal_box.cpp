// The message box drawn on the process's terminal, and its last resort on standard error.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "boxes/message_box_forms.h"
#include "console/descriptor_write.h"
#include "console/terminal_text.h"

namespace {

// Counts the bytes that do not continue a UTF-8 character (continuation bytes have the form
// 10xxxxxx), so a two-byte é is one column.
size_t ColumnsOf(const std::string& utf8) {
    return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char ch) {
        return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    }));
}

// Each line as the terminal may show it, since the text can hold a device's name.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(LineForTerminal(line));
    // Empty text still yields one line, which lines.front() in ShownText relies on.
    if (lines.empty()) lines.emplace_back();
    return lines;
}

// Filters line by line and joins the results again, so that the breaks between lines survive; a
// break at the very end is dropped.
std::string ShownText(const std::string& text) {
    std::vector<std::string> lines = LinesOf(text);
    std::string shown = lines.front();
    for (size_t i = 1; i < lines.size(); ++i) shown += "\n" + lines[i];
    return shown;
}

std::string DrawBox(const std::string& text, const std::string& caption) {
    const std::string title = "-- " + LineForTerminal(caption) + " ";
    const std::string button = "[ OK ]--";
    std::vector<std::string> lines = LinesOf(text);
    size_t width = std::max(ColumnsOf(title), ColumnsOf(button));
    // The 2 stands for a space on either side of the text; it also keeps the unsigned padding
    // below from wrapping under zero.
    for (const std::string& line : lines) width = std::max(width, ColumnsOf(line) + 2);

    std::string box = "\n+" + title + std::string(width - ColumnsOf(title), '-') + "+\n";
    for (const std::string& line : lines) box += "| " + line + std::string(width - 1 - ColumnsOf(line), ' ') + "|\n";
    box += "+" + std::string(width - ColumnsOf(button), '-') + button + "+\n";
    box += "Press Enter to continue.\n";
    return box;
}

void WaitForEnter(int fd) {
    for (;;) {
        char key = 0;
        ssize_t count = ::read(fd, &key, 1);
        // A signal that interrupts the read does not dismiss the box, but end of input or another
        // error does.
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0 || key == '\n' || key == '\r') return;
    }
}

}  // namespace

bool ShowTerminalBox(const std::string& text, const std::string& caption) {
    // This reaches the controlling terminal even when the standard streams are redirected, and
    // fails in a process that has none.
    int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) return false;
    // What the program wrote before the failure belongs above the box.
    std::cout.flush();
    WriteAll(terminal, DrawBox(text, caption));
    WaitForEnter(terminal);
    ::close(terminal);
    return true;
}

void ShowStandardErrorBox(const std::string& text, const std::string& caption) {
    std::cout.flush();
    // A file or pipe gets the text unaltered; only a terminal needs the filtered form.
    std::string line = IsTerminal(STDERR_FILENO) ? LineForTerminal(caption) + ": " + ShownText(text)
                                                 : caption + ": " + text;
    WriteAll(STDERR_FILENO, line + "\n");
}
