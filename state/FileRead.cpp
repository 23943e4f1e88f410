#include "state/FileRead.h"

#include <filesystem>
#include <system_error>

namespace talvek
{
bool readFileWithin(const juce::File& file, size_t limit, juce::MemoryBlock& out)
{
    out.reset();
    // Only a regular file: opening a FIFO waits for a writer, and a device never ends.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file.getFullPathName().toStdString(), error) || error)
        return false;
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return false;
    // One byte beyond the limit tells a file that is too long from one that just fits, even
    // when it grew after it was looked at.
    juce::int64 got = 0;
    {
        juce::MemoryOutputStream bytes(out, false);
        got = bytes.writeFromInputStream(in, juce::int64(limit) + 1);
    }
    if (got > juce::int64(limit) || in.getStatus().failed())
    {
        out.reset();
        return false;
    }
    out.setSize(size_t(got));
    return true;
}
} // namespace talvek
