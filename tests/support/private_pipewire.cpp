/*
 * Runs a whole PipeWire desktop stack out of one temporary directory: configuration, sockets,
 * state and logs all lie below it. A start goes stage by stage, bus, pipewire, then wireplumber
 * with pipewire-pulse, then the devices, polling for readiness because a later stage needs the
 * earlier one. Daemons and client tools (pactl, pw-link, gst-launch-1.0) take their addresses from
 * the same Environment, so they meet on the same sockets. The recorded process ids are the shared
 * state: a positive id is a process to watch and to stop, -1 is none. Stopping goes the other way,
 * players first and the bus last.
 */
#include "private_pipewire.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "socket_listening.h"
#include "subprocess.h"

namespace test_support {

namespace {

// Bounds one WaitFor, not the whole start: the four waits in StartServers can take about 80
// seconds together, besides the time pactl needs to load the devices.
constexpr auto kStartLimit = std::chrono::seconds(20);
// Counts for one process and one signal, so a process that ignores SIGTERM can take 5 seconds
// before SIGKILL and up to 5 more after it.
constexpr auto kStopLimit = std::chrono::seconds(5);

std::string MakeDirectory() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/ap-pipewire-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a directory for the sound server");
    return pattern;
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream file(path);
    file << text;
}

// A session bus that starts no service of the machine's: nothing but what we run talks on it.
std::string BusConfiguration(const std::string& socket) {
    // No servicedir is named, so the bus has no service files to activate from. EXTERNAL
    // identifies a client by its socket credentials, and the policy lets any client own any name.
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:path=" + socket + "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

// Without these WirePlumber would look for sound cards, cameras and Bluetooth, which a test
// machine has not, and a desktop's would be taken. Each version reads its own and passes over
// the other's: 0.4 its Lua scripts, 0.5 the profile in its SPA-JSON configuration.
const char NO_HARDWARE[] =
    "alsa_monitor.enabled = false\n"
    "v4l2_monitor.enabled = false\n"
    "libcamera_monitor.enabled = false\n";
const char NO_BLUETOOTH[] = "bluez_monitor.enabled = false\n";
const char NO_HARDWARE_PROFILE[] =
    "wireplumber.profiles = {\n"
    "  main = {\n"
    "    hardware.audio = disabled\n"
    "    hardware.bluetooth = disabled\n"
    "    hardware.video-capture = disabled\n"
    "  }\n"
    "}\n";

// The script's lines as pactl's arguments: "load-module", the module, its arguments as one.
std::vector<std::vector<std::string>> LoadCommands(const std::string& script) {
    // For example, "load-module module-null-sink sink_name=feed
    // sink_properties=device.description=Feed" becomes {"load-module", "module-null-sink",
    // "sink_name=feed sink_properties=device.description=Feed"}. Quotes stay in the third element,
    // for the server to parse.
    std::vector<std::vector<std::string>> commands;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string verb, module;
        // Passes over blank lines and lines of a single word.
        if (!(words >> verb >> module)) continue;
        std::string arguments;
        // When nothing follows the module this read fails and leaves arguments empty, so a command
        // still has three elements and RemappedSources may index the third.
        std::getline(words >> std::ws, arguments);
        commands.push_back({verb, module, arguments});
    }
    return commands;
}

// The names of the remapped sources the script makes, whose streams WirePlumber links.
std::vector<std::string> RemappedSources(const std::string& script) {
    std::vector<std::string> names;
    for (const std::vector<std::string>& command : LoadCommands(script)) {
        if (command[1] != "module-remap-source") continue;
        std::istringstream arguments(command[2]);
        // This also splits quoted values at their spaces, which does no harm: a piece such as
        // "Mic" lacks the prefix looked for.
        for (std::string argument; arguments >> argument;) {
            // 12 is the length of "source_name=", so "source_name=frontmic" gives "frontmic".
            if (argument.rfind("source_name=", 0) == 0) names.push_back(argument.substr(12));
        }
    }
    return names;
}

// The lines of a port list that name a port of this node.
size_t PortsOf(const std::string& listing, const std::string& node) {
    size_t count = 0;
    std::istringstream lines(listing);
    // The name must stand at the start of the line, so indented link lines do not count, and the
    // colon keeps "input.mic" from matching "input.mic2:".
    for (std::string line; std::getline(lines, line);) count += line.rfind(node + ":", 0) == 0;
    return count;
}

}  // namespace

// An empty configuration means that no file for pipewire-pulse is written.
PrivatePipeWire::PrivatePipeWire(std::string devicesScript) : PrivatePipeWire(std::move(devicesScript), "") {}

PrivatePipeWire::PrivatePipeWire(std::string devicesScript, std::string pulseConfiguration)
    : directory_(MakeDirectory()),
      devicesScript_(std::move(devicesScript)),
      pulseConfiguration_(std::move(pulseConfiguration)) {
    WriteConfiguration();
    // If this throws, the destructor does not run, so the directory stays and the logs named in
    // the error can be read.
    Start();
}

PrivatePipeWire::~PrivatePipeWire() {
    // The processes must be gone before their directory is, since they keep sockets and logs in
    // it.
    Stop();
    Run({"rm", "-rf", directory_}, {});
}

void PrivatePipeWire::WriteConfiguration() const {
    // Parents come before their children, as mkdir makes one level at a time.
    for (const char* sub : {"/runtime", "/home", "/config", "/config/wireplumber",
                            "/config/wireplumber/main.lua.d", "/config/wireplumber/bluetooth.lua.d",
                            "/config/wireplumber/wireplumber.conf.d",
                            "/config/pipewire", "/config/pipewire/pipewire-pulse.conf.d", "/state", "/data",
                            "/cache", "/logs"}) {
        mkdir((directory_ + sub).c_str(), 0700);
    }
    if (!pulseConfiguration_.empty()) {
        WriteFile(directory_ + "/config/pipewire/pipewire-pulse.conf.d/51-test.conf", pulseConfiguration_);
    }
    WriteFile(directory_ + "/bus.conf", BusConfiguration(directory_ + "/runtime/bus"));
    // WirePlumber 0.4 runs these scripts in name order: 51 falls after the 50 files that make the
    // tables set here, and before the 90 file that acts on them.
    WriteFile(directory_ + "/config/wireplumber/main.lua.d/51-no-hardware.lua", NO_HARDWARE);
    WriteFile(directory_ + "/config/wireplumber/bluetooth.lua.d/51-no-bluetooth.lua", NO_BLUETOOTH);
    WriteFile(directory_ + "/config/wireplumber/wireplumber.conf.d/51-no-hardware.conf", NO_HARDWARE_PROFILE);
}

std::vector<std::string> PrivatePipeWire::Environment() const {
    const std::string runtime = directory_ + "/runtime";
    // An entry without "=" removes the variable: an inherited PIPEWIRE_REMOTE could send clients
    // to another server.
    return {"PIPEWIRE_RUNTIME_DIR=" + runtime,
            "PIPEWIRE_REMOTE",
            "XDG_RUNTIME_DIR=" + runtime,
            "PULSE_SERVER=unix:" + runtime + "/pulse/native",
            "PULSE_RUNTIME_PATH=" + runtime + "/pulse",
            "PULSE_STATE_PATH=" + directory_ + "/state/pulse",
            "PULSE_COOKIE=" + directory_ + "/cookie",
            "DBUS_SESSION_BUS_ADDRESS=unix:path=" + runtime + "/bus"};
}

void PrivatePipeWire::StartDaemon(Daemon& daemon) {
    std::vector<std::string> environment = Environment();
    // Bare names again, so the daemons do not inherit the desktop's display or JACK server.
    for (const char* entry : {"DISPLAY", "WAYLAND_DISPLAY", "JACK_DEFAULT_SERVER"}) environment.push_back(entry);
    environment.push_back("HOME=" + directory_ + "/home");
    environment.push_back("XDG_CONFIG_HOME=" + directory_ + "/config");
    environment.push_back("XDG_STATE_HOME=" + directory_ + "/state");
    environment.push_back("XDG_DATA_HOME=" + directory_ + "/data");
    environment.push_back("XDG_CACHE_HOME=" + directory_ + "/cache");
    std::vector<std::string> command = {daemon.command};
    // The bus is told apart by its address, as it alone needs arguments. With --nofork the spawned
    // process stays the daemon, so its id remains the one to watch and signal.
    if (&daemon == &bus_) command = {"dbus-daemon", "--nofork", "--config-file=" + directory_ + "/bus.conf"};
    daemon.pid = SpawnLogged(daemon.command, command, environment);
}

// The shell gives way to the command (exec), so the id is the command's own.
pid_t PrivatePipeWire::SpawnLogged(const std::string& name, const std::vector<std::string>& command,
                                   const std::vector<std::string>& environment) const {
    // The second "sh" fills $0, the log path is $1, and after the shift "$@" is the command
    // itself, so no argument needs quoting. Appending keeps the output from before a restart in
    // the same log.
    std::vector<std::string> logged = {"sh", "-c", "log=$1; shift; exec \"$@\" >>\"$log\" 2>&1", "sh",
                                       directory_ + "/logs/" + name + ".log"};
    logged.insert(logged.end(), command.begin(), command.end());
    return Spawn(logged, environment);
}

void PrivatePipeWire::Start() {
    if (!StartServers()) {
        // Ends whatever did start, including the bus: after a failed construction no destructor
        // would do it.
        Stop();
        throw std::runtime_error("the private PipeWire did not start; see the logs in " + directory_ + "/logs");
    }
}

bool PrivatePipeWire::StartServers() {
    // After Kill the bus still runs and is kept; it is started the first time, or when it has
    // died.
    if (bus_.pid <= 0 || !IsAlive(bus_.pid)) {
        StartDaemon(bus_);
        if (!WaitFor(&PrivatePipeWire::BusListens)) return false;
    }
    // WirePlumber and pipewire-pulse give up when they find no PipeWire to connect to.
    StartDaemon(servers_[0]);
    if (!WaitFor(&PrivatePipeWire::PipeWireListens)) return false;
    StartDaemon(servers_[1]);
    StartDaemon(servers_[2]);
    // The order matters: pactl can load devices once the Pulse server answers, and their links can
    // appear once they are loaded. The last wait is also what shows WirePlumber at work.
    return WaitFor(&PrivatePipeWire::PulseAnswers) && LoadDevices() && WaitFor(&PrivatePipeWire::DevicesLinked);
}

bool PrivatePipeWire::WaitFor(bool (PrivatePipeWire::*ready)() const) {
    auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        // A daemon that has died fails the start at once instead of using up the time limit.
        if (!AllAlive()) return false;
        if ((this->*ready)()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool PrivatePipeWire::AllAlive() {
    for (Daemon* daemon : {&bus_, &servers_[0], &servers_[1], &servers_[2]}) {
        // Daemons not yet started have no positive id and are passed over, so this serves at any
        // stage. A dead one loses its id, so that it is not signalled later.
        if (daemon->pid > 0 && !IsAlive(daemon->pid)) {
            daemon->pid = -1;
            return false;
        }
    }
    return true;
}

bool PrivatePipeWire::BusListens() const { return Listening(directory_ + "/runtime/bus"); }

bool PrivatePipeWire::PipeWireListens() const { return Listening(directory_ + "/runtime/pipewire-0"); }

bool PrivatePipeWire::PulseAnswers() const {
    std::string answer;
    // The socket is checked first, which spares running pactl at each poll until there is
    // something to connect to.
    return Listening(directory_ + "/runtime/pulse/native") && Pactl({"info"}, &answer) == 0;
}

bool PrivatePipeWire::LoadDevices() const {
    // Modules live in the server process, so each start loads them anew, in script order: a
    // remapped source needs its master's sink to exist already.
    for (const std::vector<std::string>& command : LoadCommands(devicesScript_)) {
        std::string index;
        if (Pactl(command, &index) != 0) return false;
    }
    return true;
}

// A remapped source is a stream from its master; it carries sound once WirePlumber has
// linked each of its ports.
bool PrivatePipeWire::DevicesLinked() const {
    std::string inputs, links;
    if (Run({"pw-link", "--input"}, Environment(), &inputs) != 0) return false;
    if (Run({"pw-link", "--links"}, Environment(), &links) != 0) return false;
    for (const std::string& source : RemappedSources(devicesScript_)) {
        size_t ports = PortsOf(inputs, "input." + source);
        // Zero ports means the stream has not appeared yet; without that test 0 == 0 would pass as
        // linked. With two input ports, one linked gives 1 != 2 and the wait goes on.
        if (ports == 0 || PortsOf(links, "input." + source) != ports) return false;
    }
    return true;
}

bool PrivatePipeWire::PlayTone(const std::string& sink, int frequency) {
    // Both times are in microseconds: a buffer of one second, filled in steps of 20 ms.
    pid_t player = SpawnLogged("tone", {"gst-launch-1.0", "-q", "audiotestsrc", "freq=" + std::to_string(frequency), "volume=0.5",
                          "!", "audio/x-raw,format=S16LE,rate=48000,channels=1", "!", "pulsesink",
                          "device=" + sink, "buffer-time=1000000", "latency-time=20000"},
                               Environment());
    // True means that the player was spawned, not that its sound has reached the sink yet.
    if (player <= 0) return false;
    tonePlayers_.push_back(player);
    return true;
}

// pw-link lists each output port on a line of its own, each link from it below, indented.
std::vector<std::string> PrivatePipeWire::Links() const {
    std::string listing;
    std::vector<std::string> links;
    // A failed pw-link gives an empty list, the same as a graph without links.
    if (Run({"pw-link", "--links", "--output"}, Environment(), &listing) != 0) return links;
    std::istringstream lines(listing);
    std::string output;
    const std::string arrow = "|-> ";
    for (std::string line; std::getline(lines, line);) {
        size_t linked = line.find(arrow);
        if (linked == std::string::npos) {
            // Remembered for the link lines below it: "feed:monitor_FL" followed by "  |->
            // input.frontmic:input_FL" gives "feed:monitor_FL -> input.frontmic:input_FL".
            output = line;
        } else {
            links.push_back(output + " -> " + line.substr(linked + arrow.size()));
        }
    }
    return links;
}

std::vector<pid_t> PrivatePipeWire::Pids() const {
    std::vector<pid_t> pids = tonePlayers_;
    for (const Daemon* daemon : {&bus_, &servers_[0], &servers_[1], &servers_[2]}) {
        if (daemon->pid > 0) pids.push_back(daemon->pid);
    }
    return pids;
}

// The tone players first, then the servers in the other order to their start.
void PrivatePipeWire::StopServers(int signal) {
    std::vector<pid_t> stopping = tonePlayers_;
    tonePlayers_.clear();
    for (int index = 2; index >= 0; --index) {
        if (servers_[index].pid > 0) stopping.push_back(servers_[index].pid);
        // The ids are dropped here, so a second call, as from the destructor after a failed Start,
        // finds nothing to signal.
        servers_[index].pid = -1;
    }
    // One is waited for before the next is signalled, so a client is stopped while its server
    // still runs.
    for (pid_t pid : stopping) {
        kill(pid, signal);
        if (!WaitForExit(pid, kStopLimit)) {
            kill(pid, SIGKILL);
            WaitForExit(pid, kStopLimit);
        }
    }
}

void PrivatePipeWire::Kill() {
    StopServers(SIGKILL);
    // A process ended by SIGKILL cannot remove its own sockets. The bus's socket stays, because
    // the bus still listens on it.
    for (const char* socket : {"/runtime/pipewire-0", "/runtime/pulse/native"}) unlink((directory_ + socket).c_str());
}

void PrivatePipeWire::Stop() {
    StopServers(SIGTERM);
    // The bus goes last, as the servers are its clients; with no bus recorded there is nothing
    // more to do, so Stop can be called twice.
    if (bus_.pid <= 0) return;
    kill(bus_.pid, SIGTERM);
    if (!WaitForExit(bus_.pid, kStopLimit)) {
        kill(bus_.pid, SIGKILL);
        WaitForExit(bus_.pid, kStopLimit);
    }
    bus_.pid = -1;
}

}  // namespace test_support
