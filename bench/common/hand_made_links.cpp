/*
 * Makes each listed link with one run of pw-link and takes them all away again in Stop, which the
 * destructor also calls.
 */
#include "hand_made_links.h"

#include <stdexcept>

#include "subprocess.h"

HandMadeLinks::HandMadeLinks(std::string name, const test_support::PrivateSoundServer& server,
                             std::vector<std::pair<std::string, std::string>> links)
    : MeasuredTool(std::move(name)), server_(server), links_(std::move(links)) {}

HandMadeLinks::~HandMadeLinks() { Stop(); }

void HandMadeLinks::Start() {
    // Set before the first link, so that after a failure halfway Stop still removes those already
    // made.
    made_ = true;
    for (const auto& [output, input] : links_) {
        if (test_support::Run({"pw-link", output, input}, server_.Environment()) != 0) {
            throw std::runtime_error("pw-link cannot link " + output + " to " + input);
        }
    }
}

void HandMadeLinks::Stop() {
    if (!made_) return;
    for (const auto& [output, input] : links_) test_support::Run({"pw-link", "--disconnect", output, input}, server_.Environment());
    made_ = false;
}
