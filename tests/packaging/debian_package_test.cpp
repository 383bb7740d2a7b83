// The Debian package as a user gets it: built by cpack, unpacked into a scratch root, and the
// commands run from there on the system's own GStreamer.
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "expected_console_text.h"
#include "private_sound_server.h"
#include "subprocess.h"

namespace {

// Each name stands for both a program in usr/bin and a manual page called name.1.gz, so a command
// added here is checked for its page and its library packages too.
const std::vector<std::string> COMMANDS = {"audio-passthrough", "audio-passthrough-devices"};

// stat follows symbolic links, so a link whose target is missing counts as absent.
bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Gives the full path of the .deb that readdir yields last, in no promised order, so the directory
// should hold just one. The result is empty when the directory cannot be opened or holds no
// package.
std::string FindDeb(const std::string& directory) {
    std::string found;
    if (DIR* dir = opendir(directory.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            // The size test keeps size() - 4 from wrapping below zero and also passes over a file
            // called just ".deb".
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".deb") == 0) found = directory + "/" + name;
        }
        closedir(dir);
    }
    return found;
}

// Splits at any white space, line ends included, so the one-name-per-line output of a command
// becomes a list. Blank text gives an empty list.
std::vector<std::string> WordsOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Runs a shell line with its standard error joined to its standard output.
int Shell(const std::string& line, std::string* output, const std::vector<std::string>& environment = {}) {
    // The redirection lands on the last command of a pipeline: "zcat page | groff" becomes "zcat
    // page | groff 2>&1", which captures groff's warnings. The status returned is that last
    // command's as well.
    return test_support::Run({"sh", "-c", line + " 2>&1"}, environment, output);
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The entries of a relation field (Depends, Recommends), each the names of its alternatives,
// without versions.
std::vector<std::set<std::string>> EntriesOf(const std::string& field) {
    // Commas part the entries and bars the alternatives: "a | b, c (>= 1.2)" gives {a, b} and {c}.
    // Each entry is a set, so the order of its alternatives does not matter to a comparison.
    std::vector<std::set<std::string>> entries;
    std::string entry;
    std::istringstream in(field);
    while (std::getline(in, entry, ',')) {
        std::set<std::string> names;
        std::istringstream alternatives(entry);
        for (std::string alternative; std::getline(alternatives, alternative, '|');) {
            // The name is the first word; a version such as "(>= 1.2)" follows as further words
            // and falls away.
            std::vector<std::string> words = WordsOf(alternative);
            if (!words.empty()) names.insert(words.front());
        }
        // A blank entry, as a trailing comma followed by a line end would leave, adds no empty
        // set.
        if (!names.empty()) entries.push_back(names);
    }
    return entries;
}

// The package names of a Depends field: every alternative of every entry, without versions.
std::set<std::string> PackagesNamedIn(const std::string& depends) {
    // Unlike EntriesOf, this merges everything into one set: "a | b, c (>= 1.2)" gives {a, b, c}.
    // A dependency therefore counts as named even where it is only one of several alternatives.
    std::set<std::string> names;
    std::string entry;
    std::istringstream in(depends);
    while (std::getline(in, entry, ',')) {
        std::istringstream alternatives(entry);
        for (std::string alternative; std::getline(alternatives, alternative, '|');) {
            std::vector<std::string> words = WordsOf(alternative);
            if (!words.empty()) names.insert(words.front());
        }
    }
    return names;
}

class DebianPackageTest : public ::testing::Test {
protected:
    // The package is built and unpacked once a suite, by its first case. A build that fails
    // fails each case with cpack's own words; in the suite's set-up it would only have left
    // them skipped.
    void SetUp() override {
        if (scratch_.empty()) BuildAndUnpack();
        ASSERT_TRUE(Exists(root_ + "/usr")) << "the package was not built and unpacked:\n" << log_;
    }
    static void TearDownTestSuite() {
        if (!scratch_.empty()) test_support::Run({"rm", "-rf", scratch_}, {});
        scratch_.clear();
        deb_.clear();
        root_.clear();
        log_.clear();
    }

    static std::string scratch_;
    static std::string deb_;
    static std::string root_;
    static std::string log_;

private:
    static void BuildAndUnpack() {
        char pattern[] = "/tmp/ap-package-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            log_ = "no scratch folder";
            return;
        }
        scratch_ = pattern;
        if (test_support::Run({AP_CPACK_COMMAND, "--config", std::string(AP_BUILD_DIR) + "/CPackConfig.cmake", "-G",
                               "DEB", "-B", scratch_ + "/out"},
                              {}, &log_) != 0) {
            return;
        }
        deb_ = FindDeb(scratch_ + "/out");
        root_ = scratch_ + "/root";
        std::string unpacking;
        if (!deb_.empty()) test_support::Run({"dpkg", "-x", deb_, root_}, {}, &unpacking);
        log_ += unpacking;
    }
};

std::string DebianPackageTest::scratch_;
std::string DebianPackageTest::deb_;
std::string DebianPackageTest::root_;
std::string DebianPackageTest::log_;

TEST_F(DebianPackageTest, InstallsBothCommandsAndTheirManualPagesInTheUsualPlaces) {
    for (const std::string& command : COMMANDS) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(Exists(root_ + "/usr/bin/" + command));
        std::string page = root_ + "/usr/share/man/man1/" + command + ".1.gz";
        ASSERT_TRUE(Exists(page));
        std::string warnings;
        // -ww turns on all of groff's warnings and -z suppresses the formatted page, so anything
        // captured is a complaint about the page's source.
        EXPECT_EQ(Shell("zcat " + Quoted(page) + " | groff -man -ww -z", &warnings), 0);
        EXPECT_EQ(warnings, "");
    }
}

TEST_F(DebianPackageTest, DependsOnThePackagesOfEveryLibraryTheCommandsLink) {
    std::string depends;
    ASSERT_EQ(test_support::Run({"dpkg-deb", "--field", deb_, "Depends"}, {}, &depends), 0);
    std::set<std::string> dependencies = PackagesNamedIn(depends);
    for (const std::string& command : COMMANDS) {
        std::string needed;
        // Keeps only the name in brackets from each NEEDED line: "(NEEDED) Shared library:
        // [libc.so.6]" becomes "libc.so.6". These are the libraries the program links directly,
        // not those that its libraries pull in.
        ASSERT_EQ(Shell("readelf -d " + Quoted(root_ + "/usr/bin/" + command) +
                            " | sed -n 's/.*(NEEDED).*\\[\\(.*\\)\\]/\\1/p'",
                        &needed),
                  0);
        // With an empty list the loop below would check nothing and the test would pass.
        ASSERT_FALSE(WordsOf(needed).empty());
        for (const std::string& library : WordsOf(needed)) {
            SCOPED_TRACE(command + " links " + library);
            // The package that holds the library under that exact file name.
            std::string owners;
            // Cuts each line at its first colon, so "libc6:amd64:
            // /usr/lib/x86_64-linux-gnu/libc.so.6" becomes "libc6", and sort -u drops repeats. The
            // status is ignored: a library without an owner leaves no match in the list, and the
            // check below fails.
            Shell("dpkg -S " + Quoted("*/" + library) + " | sed -n 's/^\\([^:]*\\).*/\\1/p' | sort -u", &owners);
            bool named = false;
            // Several installed packages may hold a file of this name in different directories;
            // one of them among the dependencies is enough.
            for (const std::string& owner : WordsOf(owners)) named = named || dependencies.count(owner) > 0;
            EXPECT_TRUE(named) << "owned by: " << owners << "Depends: " << depends;
        }
    }
}

// Either sound server, and the elements that play through both: PulseAudio's, which speak to
// PipeWire's PulseAudio server as well.
TEST_F(DebianPackageTest, RecommendsEitherSoundServerAndTheElementsThatPlayThroughBoth) {
    std::string recommends;
    ASSERT_EQ(test_support::Run({"dpkg-deb", "--field", deb_, "Recommends"}, {}, &recommends), 0);
    std::vector<std::set<std::string>> entries = EntriesOf(recommends);
    const std::set<std::string> eitherServer = {"pulseaudio", "pipewire-pulse"};
    const std::set<std::string> elements = {"gstreamer1.0-pulseaudio"};
    // Sets are compared whole: the entry must offer exactly these two servers, in either order,
    // and a third alternative would fail the test.
    EXPECT_NE(std::find(entries.begin(), entries.end(), eitherServer), entries.end()) << recommends;
    // A set of one name asks for an entry of its own, without alternatives.
    EXPECT_NE(std::find(entries.begin(), entries.end(), elements), entries.end()) << recommends;
}

// Runs each test once for every kind of sound server. The server starts while the fixture is
// constructed, before SetUp looks for the unpacked package, and the unique_ptr lets go of it when
// the fixture is destroyed, so no two tests share one.
class InstalledOnASoundServerTest : public DebianPackageTest,
                                    public testing::WithParamInterface<test_support::SoundServerKind> {
protected:
    std::unique_ptr<test_support::PrivateSoundServer> server_ = test_support::StartSoundServer(GetParam());
};

TEST_P(InstalledOnASoundServerTest, TheProgramRunsOnTheSystemsGStreamerToItsPrompt) {
    std::string output;
    std::vector<std::string> environment = server_->Environment();
    // No terminal and no display: a failure would be a line on standard error, not a box that waits.
    environment.insert(environment.end(), {"DISPLAY=", "WAYLAND_DISPLAY="});
    // setsid puts the program in a session without a controlling terminal. It may fork to do so;
    // --wait makes it stay until the program ends and hand on the program's exit status.
    int status = test_support::Run({"setsid", "--wait", root_ + "/usr/bin/audio-passthrough"}, environment, &output);
    EXPECT_EQ(status, 0);
    const std::string prompt = test_support::kPromptLine;
    // A shorter output would make the subtraction below wrap around, and substr would throw
    // instead of reporting a failure.
    ASSERT_GE(output.size(), prompt.size()) << output;
    // Only the end is compared, so whatever the program prints before its prompt is left open.
    EXPECT_EQ(output.substr(output.size() - prompt.size()), prompt) << output;
}

TEST_P(InstalledOnASoundServerTest, TheDevicesCommandMarksBothDevicesOfTheServer) {
    std::vector<std::string> environment = server_->Environment();
    // The server's devices only, through the providers a desktop on it has, whatever else the
    // machine has.
    std::string hidden = "GST_PLUGIN_FEATURE_RANK=alsadeviceprovider:NONE,jackdeviceprovider:NONE";
    // Hides whichever of the two providers this server does not name. If it names only
    // pulsedeviceprovider, the list gains ",pipewiredeviceprovider:NONE".
    for (const char* provider : {"pipewiredeviceprovider", "pulsedeviceprovider"}) {
        if (server_->DeviceProviders().find(provider) == std::string::npos) hidden += std::string(",") + provider + ":NONE";
    }
    environment.push_back(hidden);
    std::string output;
    EXPECT_EQ(test_support::Run({root_ + "/usr/bin/audio-passthrough-devices"}, environment, &output), 0);
    // The leading line end ties the star to the start of a line. Both quoted names are 31
    // characters long, the first with its trailing space, so the names are expected to be cut
    // there.
    EXPECT_NE(output.find("\n* 31 \"Front Mic (IDT High Definition \" "), std::string::npos) << output;
    EXPECT_NE(output.find("\n* 31 \"Speakers/HP (IDT High Definitio\" "), std::string::npos) << output;
}

// A kind of server added to AllSoundServers gets both tests without a change here.
INSTANTIATE_TEST_SUITE_P(Servers, InstalledOnASoundServerTest, testing::ValuesIn(test_support::AllSoundServers()),
                         test_support::SoundServerName());

}  // namespace
