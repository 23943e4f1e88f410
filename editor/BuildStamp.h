#pragma once
// Which build this is: the version, the commit it was built from and when. The build writes the
// definition (cmake/buildstamp.cmake); plain C++, so the host and the editor both read it without
// it reaching the engine.

namespace talvek
{
struct BuildStamp
{
    const char* version; // "0.2.1"
    const char* commit;  // short commit id, "+" appended when tracked files had changed; "unknown" outside git
    const char* date;    // local time the build first saw this commit, "YYYY-MM-DD HH:MM"
};

const BuildStamp& buildStamp();
} // namespace talvek
