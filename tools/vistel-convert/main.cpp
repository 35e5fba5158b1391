// vistel-convert: headless work on report files and metafiles. Each verb lives
// in its own verb_*.cpp file and registers itself.
#include "verb.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace vistel::convert {

namespace {
// A function-local static is built on first use, so Verb objects in other files can register
// during static initialisation whichever file's statics run first.
std::vector<VerbInfo>& Registry() {
    static std::vector<VerbInfo> verbs;
    return verbs;
}
} // namespace

Verb::Verb(VerbInfo info) {
    auto& verbs = Registry();
    verbs.push_back(std::move(info));
    // Sorting after each insert keeps the list in name order, the order in which Usage prints the
    // verbs.
    std::sort(verbs.begin(), verbs.end(), [](const VerbInfo& a, const VerbInfo& b) { return a.name < b.name; });
}

const std::vector<VerbInfo>& Verbs() { return Registry(); }

} // namespace vistel::convert

static int Usage() {
    std::fprintf(stderr, "usage: vistel-convert VERB [ARGS...]\n\nverbs:\n");
    for (const auto& verb : vistel::convert::Verbs()) {
        std::fprintf(stderr, "  %-40s %s\n", verb.usage.c_str(), verb.summary.c_str());
    }
    return 2;
}

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string name = argv[1];
    for (const auto& verb : vistel::convert::Verbs()) {
        if (verb.name == name) {
            try {
                // run gets only the arguments after the verb name; an exception from it becomes a
                // message on standard error and exit status 1.
                return verb.run(std::vector<std::string>(argv + 2, argv + argc));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "vistel-convert %s: %s\n", name.c_str(), e.what());
                return 1;
            }
        }
    }
    std::fprintf(stderr, "vistel-convert: unknown verb '%s'\n", name.c_str());
    return Usage();
}
