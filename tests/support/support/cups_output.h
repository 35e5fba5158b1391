#pragma once
// Helpers for tests against the CUPS PDF queues of scripts/services.sh: the
// queue names from the environment, running the PDF tools, and waiting for
// the PDFs the queue's backend writes as "<title>-job_<id>.pdf".

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vistel::test {

// The variable's value, or "" when it is not set.
std::string Env(const char* name);

// The standard output of `program` (looked up in PATH) run with `args`; the
// program gets at most 30 seconds. Empty when it cannot be started.
std::string RunTool(const std::string& program, const std::vector<std::string>& args);

// The PDFs in `dir` written for jobs titled `title`, sorted by name.
std::vector<std::filesystem::path> JobPdfs(const std::filesystem::path& dir, const std::string& title);

// Polls for up to 30 seconds until at least `expected` PDFs of `title` are in
// `dir` and `queueIdle()` holds; returns the PDFs found by then.
std::vector<std::filesystem::path> AwaitJobPdfs(const std::filesystem::path& dir, const std::string& title,
                                                std::size_t expected, const std::function<bool()>& queueIdle);

} // namespace vistel::test
