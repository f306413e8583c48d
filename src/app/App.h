#pragma once

#include "app/CommandLine.h"

namespace ms {

// Wires the program: engine, services, scenes and the main loop.
class App {
public:
    explicit App(const Options& options) : options_(options) {}
    int Run();

private:
    int RunHeadless(double seconds);

    Options options_;
};

}  // namespace ms
