// The layer's session with a private PipeWire: what its registry lists of the devices' nodes and
// their ports, and what it tells when a node or the whole server goes.
#include "pipewire/pipewire_session.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "private_pipewire.h"

namespace {

using Clock = std::chrono::steady_clock;
// Upper bound for opening a session and for each wait, turned into a new deadline at every use.
constexpr std::chrono::seconds kLimit{5};

// Remembers what the session told it.
class RecordingListener : public SessionListener {
public:
    void GlobalRemoved(uint32_t id) override { removed.push_back(id); }
    void ConnectionLost(const std::string& reason) override { lost.push_back(reason); }

    std::vector<uint32_t> removed;
    std::vector<std::string> lost;
};

std::string ChannelsOf(const std::vector<PipeWirePort>& ports) {
    std::string channels;
    for (const PipeWirePort& port : ports) channels += (channels.empty() ? "" : " ") + port.channel;
    return channels;
}

class PipeWireSessionTest : public testing::Test {
protected:
    void SetUp() override {
        server_.ApplyEnvironment();
        session_ = PipeWireSession::Open(Clock::now() + kLimit);
        ASSERT_TRUE(session_);
    }

    // Takes the session lock itself before waiting; the tests close their own SessionLock scope
    // before they call it.
    bool Await(const std::function<bool()>& done) {
        SessionLock lock(*session_);
        return session_->WaitUntil(Clock::now() + kLimit, done);
    }

    // Declared ahead of the session so that it is destroyed after it: members go in reverse order.
    test_support::PrivatePipeWire server_;
    std::unique_ptr<PipeWireSession> session_;
};

TEST_F(PipeWireSessionTest, ListsEachNodesPortsInTheirOrderWithTheirPositions) {
    SessionLock lock(*session_);
    const PipeWireNode* speakers = session_->FindNode("speakers", "");
    ASSERT_NE(speakers, nullptr);
    // The flag picks the direction: false for inputs, true for outputs. A sink's outputs are its
    // monitor ports, which the loops below check.
    std::optional<std::vector<PipeWirePort>> inputs = session_->PortsOf(speakers->id, false);
    std::optional<std::vector<PipeWirePort>> outputs = session_->PortsOf(speakers->id, true);
    ASSERT_TRUE(inputs && outputs);
    EXPECT_EQ(ChannelsOf(*inputs), "FL FR");
    EXPECT_EQ(ChannelsOf(*outputs), "FL FR");
    for (const PipeWirePort& port : *inputs) EXPECT_FALSE(port.monitor) << port.name;
    for (const PipeWirePort& port : *outputs) EXPECT_TRUE(port.monitor) << port.name;

    const PipeWireNode* microphone = session_->FindNode("frontmic", "");
    ASSERT_NE(microphone, nullptr);
    std::optional<std::vector<PipeWirePort>> captured = session_->PortsOf(microphone->id, true);
    ASSERT_TRUE(captured);
    EXPECT_EQ(ChannelsOf(*captured), "FL FR");
    // A known node without inputs gives an empty list, not an empty optional.
    EXPECT_EQ(session_->PortsOf(microphone->id, false)->size(), 0u);

    // An empty serial matches by name alone, while a given one must match in full: for serial 57
    // the next line asks for 570 and must find nothing.
    EXPECT_NE(session_->FindNode("speakers", speakers->serial), nullptr);
    EXPECT_EQ(session_->FindNode("speakers", speakers->serial + "0"), nullptr);
    EXPECT_EQ(session_->FindNode("nothing", ""), nullptr);
}

TEST_F(PipeWireSessionTest, TellsOfANodeThatGoesAndOfTheServerThatGoes) {
    RecordingListener listener;
    uint32_t speakers = 0;
    {
        SessionLock lock(*session_);
        session_->SetListener(&listener);
        // The id is copied while the lock is held, because the node it comes from is about to go.
        speakers = session_->FindNode("speakers", "")->id;
    }
    std::string modules;
    ASSERT_EQ(server_.Pactl({"list", "short", "modules"}, &modules), 0);
    // Each line of the short listing is index, tab, module name, tab, arguments. The search goes
    // back from the argument to the line's start, and the text up to the first tab is the index to
    // unload. On the very first line rfind gives npos, and adding 1 wraps to 0, the right start.
    size_t line = modules.rfind('\n', modules.find("sink_name=speakers"));
    ASSERT_EQ(server_.Pactl({"unload-module", modules.substr(line + 1, modules.find('\t', line + 1) - line - 1)}), 0);
    EXPECT_TRUE(Await([&] { return std::find(listener.removed.begin(), listener.removed.end(), speakers) !=
                                   listener.removed.end(); }));

    server_.Kill();
    EXPECT_TRUE(Await([&] { return !listener.lost.empty(); }));
    SessionLock lock(*session_);
    EXPECT_FALSE(session_->Connected());
    EXPECT_FALSE(session_->Reconnect());
    // The listener is a local of this test and the session outlives it, so it is detached before
    // it goes out of scope.
    session_->SetListener(nullptr);
}

TEST_F(PipeWireSessionTest, ConnectsAgainOnceTheServerIsBack) {
    server_.Kill();
    // The loss must have been noticed before a new server starts, so that Reconnect begins from a
    // lost connection.
    EXPECT_TRUE(Await([&] { return !session_->Connected(); }));
    server_.Start();
    {
        SessionLock lock(*session_);
        ASSERT_TRUE(session_->Reconnect());
    }
    // A successful Reconnect doesn't yet mean that the nodes are listed again, so the test waits
    // for both.
    EXPECT_TRUE(Await([&] { return session_->Settled() && session_->FindNode("speakers", ""); }));
}

// Stands outside the fixture, whose SetUp would point the environment at a running server.
TEST(PipeWireSessionAloneTest, NoSessionWhereNoPipeWireAnswers) {
    // A writable array, since mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/ap-no-pipewire-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    setenv("PIPEWIRE_RUNTIME_DIR", pattern, 1);
    setenv("XDG_RUNTIME_DIR", pattern, 1);
    // This variable could name a remote elsewhere and lead past the empty directory.
    unsetenv("PIPEWIRE_REMOTE");
    EXPECT_EQ(PipeWireSession::Open(Clock::now() + kLimit), nullptr);
    rmdir(pattern);
}

}  // namespace
