// What a child process is started with: its environment and the pointer lists exec takes.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// The current environment with each change put in, in order: "NAME=value" replaces its
// namesake, a bare "NAME" takes it out.
std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes);

// Pointers for exec, ended by a null; the strings must outlive them.
std::vector<char*> PointersTo(std::vector<std::string>& strings);

}  // namespace test_support
