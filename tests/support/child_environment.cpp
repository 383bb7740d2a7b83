/*
 * Builds the environment and pointer lists for a child process without altering the parent's
 * environment. Each change first drops the entries of its name and then, if it holds '=', is
 * appended, so the later of two changes to one name wins.
 */
#include "child_environment.h"

#include <unistd.h>

namespace test_support {

namespace {

// Without an '=' the whole string is the name.
std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    for (const std::string& change : changes) {
        const std::string name = NameOf(change);
        std::vector<std::string> kept;
        for (std::string& entry : environment) {
            if (NameOf(entry) != name) kept.push_back(std::move(entry));
        }
        environment = std::move(kept);
        if (change.find('=') != std::string::npos) environment.push_back(change);
    }
    return environment;
}

std::vector<char*> PointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace test_support
