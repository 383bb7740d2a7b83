/*
 * Tells the server's kind by dynamic_cast and asks it for its process ids; any other kind gives
 * none.
 */
#include "server_processes.h"

#include "private_pipewire.h"
#include "private_pulse.h"

std::vector<pid_t> ServerProcesses(const test_support::PrivateSoundServer& server) {
    if (auto* pipeWire = dynamic_cast<const test_support::PrivatePipeWire*>(&server)) return pipeWire->Pids();
    if (auto* pulse = dynamic_cast<const test_support::PrivatePulse*>(&server)) return {pulse->Pid()};
    return {};
}
