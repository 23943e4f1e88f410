#pragma once
// The processes this one has started and that still run, read from /proc: what a host can see
// of a plug-in's helper programs (the web view's child, for one). Linux only; elsewhere empty.

#include <string>
#include <string_view>
#include <vector>

struct RunningChild
{
    int pid = 0;
    std::vector<std::string> arguments; // the command line, one entry per argument
};

// The running children of the process parent (this one when 0). A child that has ended but is
// not yet collected (a zombie) has no command line any more and is not listed.
std::vector<RunningChild> runningChildren(int parent = 0);

// The first running child with an argument that contains word; pid 0 when there is none.
RunningChild runningChildNaming(std::string_view word, int parent = 0);
