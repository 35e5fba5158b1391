#pragma once
// A verb of vistel-convert: one file each, registered by a static Verb object.
// run() gets the arguments after the verb name and returns the exit status.

#include <functional>
#include <string>
#include <vector>

namespace vistel::convert {

struct VerbInfo {
    std::string name;
    std::string usage;   // "info FILE.brp"
    std::string summary; // one line
    std::function<int(const std::vector<std::string>& args)> run;
};

// Registers a verb at static initialisation. Usage:
//   static const Verb kInfo{{"info", "info FILE.brp", "describe a report", &RunInfo}};
struct Verb {
    explicit Verb(VerbInfo info);
};

const std::vector<VerbInfo>& Verbs();

} // namespace vistel::convert
