// Runs the built `vistel-convert eval` and checks its output and status.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"

namespace {

// status is -1 when the child did not exit normally, for example when it was ended by a signal.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Forks a child that sends stdout and stderr into files in a temporary folder, then runs the tool
// with an environment of only LC_ALL and TZ=UTC, so results do not depend on the caller's
// environment. The parent waits, then reads both files before the folder is removed on return.
ToolRun RunEval(const std::vector<std::string>& expressions, const char* locale = "C") {
    const std::string tool = std::string(VISTEL_BINARY_DIR) + "/tools/vistel-convert/vistel-convert";
    vistel::test::TempDir dir;
    const auto outPath = dir / "out";
    const auto errPath = dir / "err";
    std::vector<std::string> args{tool, "eval"};
    args.insert(args.end(), expressions.begin(), expressions.end());
    const pid_t pid = fork();
    if (pid == 0) {
        FILE* out = std::fopen(outPath.c_str(), "wb");
        FILE* err = std::fopen(errPath.c_str(), "wb");
        // 127 is the child's status when a capture file cannot be opened or execve fails.
        if (out == nullptr || err == nullptr) _exit(127);
        dup2(fileno(out), 1);
        dup2(fileno(err), 2);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string lcAll = std::string("LC_ALL=") + locale;
        char* envp[] = {const_cast<char*>(lcAll.c_str()), const_cast<char*>("TZ=UTC"), nullptr};
        execve(tool.c_str(), argv.data(), envp);
        _exit(127);
    }
    ToolRun run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadText(outPath);
    run.err = ReadText(errPath);
    return run;
}

TEST(EvalVerb, PrintsKindAndValuePerExpression) {
    // Each expression prints its kind, a tab and its value on one line. "1+'a'" prints ERROR yet
    // the run still succeeds with empty stderr. "8/4/2" gives 1, so division groups left: (8/4)/2,
    // not 8/(4/2) = 4.
    const ToolRun run = RunEval({"1+2*3", "7/2", "'a'+'b'", "1=1", "1+'a'", "TYPEOF(1.5)", "", "8/4/2"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "INTEGER\t7\nFLOAT\t3.5\nSTRING\tab\nBOOLEAN\tTrue\nERROR\t\nSTRING\tFLOAT\nSTRING\t \nFLOAT\t1\n");
    EXPECT_EQ(run.err, "");
}

TEST(EvalVerb, ConversionErrorsGoToStderrAndFailTheRun) {
    // The value that cannot convert goes to stderr and makes the status nonzero, but the
    // expressions before and after it are still printed.
    const ToolRun run = RunEval({"1", "99999999999", "2"});
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "INTEGER\t1\nINTEGER\t2\n");
    EXPECT_EQ(run.err, "'99999999999' is not a valid integer value\n");
}

TEST(EvalVerb, FollowsTheLocaleOfTheEnvironment) {
    // Under the German locale the decimal separator is a comma and thousands are grouped with
    // dots.
    const ToolRun run = RunEval({"7/2", "FORMATNUMERIC('#,##0.00', 1234.5)"}, "de_DE.UTF-8");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "FLOAT\t3,5\nSTRING\t1.234,50\n");
}

TEST(EvalVerb, WithoutExpressionsShowsUsage) {
    // With no expressions the tool fails and prints usage naming "eval EXPR" on stderr.
    const ToolRun run = RunEval({});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("eval EXPR"), std::string::npos);
}

} // namespace
