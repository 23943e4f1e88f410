// The compiled build stamp names the commit of the tree it was built from, as git sees it now.
#include "editor/BuildStamp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

namespace
{
// Runs git through the shell on the source tree and compares its answers with the stamp compiled
// into the binary. The status stays -1 until pclose replaces it, so a command that could not be
// started counts as failed, just as a nonzero exit from git does.
struct Run
{
    int status = -1;
    std::string output;
};

Run run(const std::string& command)
{
    Run r;
    if (FILE* p = popen((command + " 2>/dev/null").c_str(), "r"))
    {
        char buffer[256];
        while (const size_t n = fread(buffer, 1, sizeof buffer, p))
            r.output.append(buffer, n);
        r.status = pclose(p);
    }
    return r;
}

std::string git(const std::string& args)
{
    return "git -C '" TALVEK_SOURCE_DIR "' " + args;
}
} // namespace

TEST(BuildStamp, CommitIsTheTreesAndDateHasItsForm)
{
    const auto& stamp = talvek::buildStamp();
    EXPECT_STREQ(stamp.version, TALVEK_VERSION_TEXT);
    EXPECT_TRUE(std::regex_match(stamp.date, std::regex("[0-9]{4}-[01][0-9]-[0-3][0-9] [012][0-9]:[0-5][0-9]"))) << stamp.date;

    auto head = run(git("rev-parse --short HEAD"));
    // With no git or no repository to ask, the stamp has to say "unknown" and nothing is left to
    // compare.
    if (head.status != 0)
    {
        EXPECT_STREQ(stamp.commit, "unknown");
        return;
    }
    while (!head.output.empty() && head.output.back() == '\n')
        head.output.pop_back();
    // Only tracked files count, so stray untracked files don't call for the "+".
    const bool changed = !run(git("--no-optional-locks status --porcelain --untracked-files=no")).output.empty();
    EXPECT_EQ(stamp.commit, head.output + (changed ? "+" : ""))
        << "the tree's commit or its changes differ from the build's (built before the last commit or edit?)";
    EXPECT_TRUE(std::regex_match(stamp.commit, std::regex("[0-9a-f]{4,40}\\+?"))) << stamp.commit;
}
