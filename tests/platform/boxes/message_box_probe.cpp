// Shows one error box through the platform's own presenter, then says on standard output that
// the box returned. The text is the first argument (UTF-8), or a fixed one outside ASCII.
#include <iostream>
#include <string>

#include "media_platform.h"
#include "com/utf8.h"

int main(int argc, char* argv[]) {
    std::u16string text = argc > 1 ? Utf16FromUtf8(argv[1]) : u"Gr\u00FC\u00DFe: the device \u266A is busy";
    int answer = MessageBoxW(NULL, text.c_str(), OLESTR("Error!"), MB_OK | MB_ICONERROR);
    std::cout << "returned " << answer << std::endl;
    return 0;
}
