/*
 * Turns the text of a device script into entries whose elements are gst-launch descriptions.
 * ReadDeviceScript hands each line that is neither blank nor a comment to ParseDeviceLine, which
 * splits it at tabs and works through class, name, properties and element in that order, stopping
 * at the first failure. A step that fails returns false with its reason in error; success leaves
 * error as it was, so callers go by the returned value.
 */
#include "device_script.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using Options = std::map<std::string, std::string>;

// Keeps empty fields, so a field's position tells its meaning: a line with two tabs in a row has
// an empty name between them. A trailing tab adds an empty last field, and an empty line still
// gives one field.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// Cuts each word at its first '=', so a value may itself contain one. An empty value passes here
// ("file=" stores an empty string), and a key given twice keeps its last value.
bool ParseOptions(std::istringstream& words, Options* options, std::string* error) {
    std::string word;
    while (words >> word) {
        size_t equals = word.find('=');
        if (equals == std::string::npos || equals == 0) {
            *error = "option without a value: " + word;
            return false;
        }
        (*options)[word.substr(0, equals)] = word.substr(equals + 1);
    }
    return true;
}

// Takes the option out of the set, so that what is left over is unknown.
bool TakeNumber(Options* options, const std::string& key, double fallback, double* value, std::string* error) {
    auto found = options->find(key);
    if (found == options->end()) {
        *value = fallback;
        return true;
    }
    const char* text = found->second.c_str();
    char* end = nullptr;
    // strtod tells of an out-of-range number through errno but never clears it, so a leftover
    // error would make a good number fail. The checks below also refuse an empty value, trailing
    // characters as in "48k", and negative numbers; zero passes.
    errno = 0;
    *value = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || *value < 0) {
        *error = "not a number: " + key + "=" + found->second;
        return false;
    }
    options->erase(found);
    return true;
}

// Has to come after every known option was taken. Of several leftovers it names the first in key
// order.
bool NoneLeft(const Options& options, std::string* error) {
    if (options.empty()) return true;
    *error = "unknown option: " + options.begin()->first;
    return false;
}

// Wraps the text for the gst-launch syntax, with a backslash before each quote or backslash
// inside, so that a caps string or a path stays one value.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char ch : text) {
        if (ch == '"' || ch == '\\') quoted += '\\';
        quoted += ch;
    }
    return quoted + "\"";
}

// Caps need whole numbers, while std::to_string on a double would give "48000.000000". A fraction
// is dropped: 44100.7 becomes 44100.
std::string Integer(double value) { return std::to_string(static_cast<long>(value)); }

// Works on its own copy of the options, since taking them empties the set. "frequency=1000
// channels=1 rate=16000" gives: audiotestsrc is-live=true freq=1000 volume=0.8 ! capsfilter
// caps="audio/x-raw,rate=16000,channels=1".
bool ToneDescription(Options options, std::string* description, std::string* error) {
    double frequency, channels, rate, volume;
    if (!TakeNumber(&options, "frequency", 440, &frequency, error) ||
        !TakeNumber(&options, "channels", 2, &channels, error) || !TakeNumber(&options, "rate", 48000, &rate, error) ||
        !TakeNumber(&options, "volume", 0.8, &volume, error) || !NoneLeft(options, error)) {
        return false;
    }
    std::ostringstream text;
    text << "audiotestsrc is-live=true freq=" << frequency << " volume=" << volume
         << " ! capsfilter caps=" << Quoted("audio/x-raw,rate=" + Integer(rate) + ",channels=" + Integer(channels));
    *description = text.str();
    return true;
}

// The capsfilter only demands the format; the description holds no converter, so whatever feeds
// the element has to be able to deliver S16LE at this rate and channel count.
bool RecordDescription(Options options, std::string* description, std::string* error) {
    std::string file;
    auto found = options.find("file");
    if (found != options.end()) {
        file = found->second;
        options.erase(found);
    }
    double channels, rate;
    if (!TakeNumber(&options, "channels", 2, &channels, error) || !TakeNumber(&options, "rate", 48000, &rate, error) ||
        !NoneLeft(options, error)) {
        return false;
    }
    std::string caps = "audio/x-raw,format=S16LE,layout=interleaved,rate=" + Integer(rate) +
                       ",channels=" + Integer(channels);
    // An empty "file=" counts as no file. sync=true paces either sink by the clock, and the
    // unbuffered mode lets a reader see samples while the recording still runs.
    std::string sink = file.empty() ? "fakesink sync=true"
                                    : "filesink sync=true buffer-mode=unbuffered location=" + Quoted(file);
    *description = "capsfilter caps=" + Quoted(caps) + " ! " + sink;
    return true;
}

// The first word picks how the rest is read: "launch" keeps the remaining text whole, while "tone"
// and "record" split it into options. The description is written only on success, except that
// "broken" resets it at once.
bool ElementDescription(const std::string& field, std::optional<std::string>* description, std::string* error) {
    std::istringstream words(field);
    std::string kind;
    words >> kind;
    if (kind == "broken") {
        description->reset();
        std::string extra;
        if (words >> extra) {
            *error = "broken takes no options";
            return false;
        }
        return true;
    }
    if (kind == "launch") {
        std::string rest;
        // Skips the blanks after the keyword and takes the rest verbatim, spaces and quotes
        // included. Its syntax is not checked here, only that it is not empty.
        std::getline(words >> std::ws, rest);
        if (rest.empty()) {
            *error = "launch needs a description";
            return false;
        }
        *description = rest;
        return true;
    }
    Options options;
    if (!ParseOptions(words, &options, error)) return false;
    std::string text;
    bool made = false;
    if (kind == "tone") {
        made = ToneDescription(options, &text, error);
    } else if (kind == "record") {
        made = RecordDescription(options, &text, error);
    } else {
        *error = "unknown element: " + kind;
    }
    if (made) *description = text;
    return made;
}

// Gives 0 to 15, or -1 for a character that is no hex digit.
int HexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

// The name field with its escapes undone: \\ \n \r \t and \xHH (any byte).
bool DecodeName(const std::string& field, std::string* name, std::string* error) {
    name->clear();
    for (size_t at = 0; at < field.size(); ++at) {
        if (field[at] != '\\') {
            *name += field[at];
            continue;
        }
        // A backslash at the very end has nothing after it; the zero byte put in its place matches
        // no escape, so the name is refused.
        char kind = at + 1 < field.size() ? field[at + 1] : '\0';
        static const std::map<char, char> simple = {{'\\', '\\'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'}};
        auto plain = simple.find(kind);
        if (plain != simple.end()) {
            *name += plain->second;
            ++at;
        } else if (kind == 'x' && at + 3 < field.size() && HexValue(field[at + 2]) >= 0 &&
                   HexValue(field[at + 3]) >= 0) {
            *name += static_cast<char>(HexValue(field[at + 2]) * 16 + HexValue(field[at + 3]));
            // The loop's own step adds one more, which passes all four characters of the escape.
            // For \x4a the byte is 4 * 16 + 10 = 74, the letter J.
            at += 3;
        } else {
            *error = "bad escape in the name: " + field.substr(at, 4);
            return false;
        }
    }
    return true;
}

}  // namespace

namespace {

// The properties come out sorted by key, not in script order, because they pass through a map. An
// empty field gives none.
bool ParseProperties(const std::string& field, DeviceScriptEntry* device, std::string* error) {
    std::istringstream words(field);
    Options properties;
    if (!ParseOptions(words, &properties, error)) return false;
    device->properties.assign(properties.begin(), properties.end());
    return true;
}

}  // namespace

// On failure the entry may be partly filled, for instance with the class and name set but the
// element not, so it is only usable when this returns true.
bool ParseDeviceLine(const std::string& line, DeviceScriptEntry* device, std::string* error) {
    std::vector<std::string> fields = SplitTabs(line);
    if (fields.size() != 3 && fields.size() != 4) {
        *error = "expected CLASS<tab>NAME<tab>ELEMENT[<tab>PROPERTIES]";
        return false;
    }
    if (fields[0].empty()) {
        *error = "a device needs a class";
        return false;
    }
    device->deviceClass = fields[0];
    // Reset first, so that an entry used for an earlier line does not keep that line's name when
    // this one has none.
    device->displayName.reset();
    if (!fields[1].empty()) {
        std::string name;
        if (!DecodeName(fields[1], &name, error)) return false;
        device->displayName = name;
    }
    device->properties.clear();
    if (fields.size() == 4 && !ParseProperties(fields[3], device, error)) return false;
    return ElementDescription(fields[2], &device->launchDescription, error);
}

bool ReadDeviceScript(const std::string& path, std::vector<DeviceScriptEntry>* devices, std::string* error) {
    std::ifstream script(path);
    if (!script) {
        *error = "cannot read the device script " + path;
        return false;
    }
    // Reached only once the file is open, so an unreadable script leaves the caller's list as it
    // was. A malformed line leaves the entries read before it in the list.
    devices->clear();
    std::string line;
    // Skipped lines are counted too, so the number in an error message matches what an editor
    // shows.
    for (int number = 1; std::getline(script, line); ++number) {
        // Drops the carriage return of a file with Windows line endings, which would otherwise end
        // up in the last field and keep a blank line from being skipped.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        DeviceScriptEntry device;
        if (!ParseDeviceLine(line, &device, error)) {
            *error = path + ":" + std::to_string(number) + ": " + *error;
            return false;
        }
        devices->push_back(device);
    }
    return true;
}
