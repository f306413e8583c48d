/*
 * Turns the parse outcome into an exit status: 0 for help or version, 2 with a message on stderr
 * for an error, otherwise whatever App::Run returns.
 */
#include <cstdio>
#include <string>

#include "app/App.h"
#include "app/CommandLine.h"
#include "platform/core/HeapPolicy.h"

int main(int argc, char** argv) {
    ms::HeapPolicy::Apply();
    ms::Options options;
    std::string error;
    switch (ms::ParseCommandLine(argc, argv, options, error)) {
        case ms::ParseOutcome::Help:
            std::fputs(ms::UsageText(), stdout);
            return 0;
        case ms::ParseOutcome::Version:
            std::printf("mechshift %s\n", MECHSHIFT_VERSION);
            return 0;
        case ms::ParseOutcome::Error:
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        // Only this outcome goes on to App; the others return before one is built.
        case ms::ParseOutcome::Run:
            break;
    }
    return ms::App(options).Run();
}
