// Every processor kept busy as a user's machine is in a parallel build: this project built
// again and again, with as many jobs as there are processors, in a scratch folder of its own.
#pragma once

#include <sys/types.h>

#include <string>

class BusyMachine {
public:
    // Configures the scratch build of the project at sourceDirectory; throws std::runtime_error.
    explicit BusyMachine(const std::string& sourceDirectory);
    ~BusyMachine();
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;

    void Start();
    // Ends the build and every process of it.
    void Stop();

private:
    std::string directory_;
    pid_t builder_ = -1;
};
