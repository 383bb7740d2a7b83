// The sound status line on standard error, whose text may hold a device's name or a sound
// server's words: one line whatever they hold, and nothing a terminal would act on.
#include "console/sound_status.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "descriptor_swap.h"
#include "terminal_capture.h"

namespace {

const char HOSTILE_REASON[] = "sound stopped: Mic \x1b]0;PWNED\x07 \xC2\x9B" "2J\x9B was removed\r\nagain\t\x7F";

std::string FileTextOf(int file) {
    std::string text(4096, '\0');
    ssize_t count = pread(file, text.data(), text.size(), 0);
    text.resize(count > 0 ? static_cast<size_t>(count) : 0);
    return text;
}

TEST(SoundStatusTest, OnATerminalEveryControlAndStrayByteIsAQuestionMark) {
    test_support::TerminalCapture terminal(STDERR_FILENO);
    WriteSoundStatus(HOSTILE_REASON);
    EXPECT_EQ(terminal.Text(), "audio-passthrough: sound stopped: Mic ?]0;PWNED? ?2J? was removed??again??\n");
}

TEST(SoundStatusTest, InAFileControlsAreSpacesAndOtherBytesStay) {
    int file = memfd_create("stderr-capture", MFD_CLOEXEC);
    ASSERT_GE(file, 0);
    {
        test_support::DescriptorSwap swap(STDERR_FILENO, file, "redirect standard error");
        WriteSoundStatus(HOSTILE_REASON);
    }
    EXPECT_EQ(FileTextOf(file), "audio-passthrough: sound stopped: Mic  ]0;PWNED  \xC2\x9B" "2J\x9B was removed  again  \n");
    ::close(file);
}

}  // namespace
