#include "state/FileWrite.h"

namespace talvek
{
namespace
{
// A chain of links longer than this is taken for a loop, as the system itself would.
constexpr int maxLinkHops = 40;
} // namespace

juce::Result writeFileSafely(const juce::File& file, const void* data, size_t size)
{
    juce::File target = file;
    for (int hops = 0; target.isSymbolicLink(); ++hops)
    {
        if (hops == maxLinkHops)
            return juce::Result::fail("too many symbolic links");
        target = target.getLinkedTarget();
    }
    if (target.isDirectory())
        return juce::Result::fail("it is a folder");

    juce::TemporaryFile temp(target);
    {
        juce::FileOutputStream out(temp.getFile());
        if (!out.openedOk())
            return juce::Result::fail("cannot create a file in " + target.getParentDirectory().getFullPathName());
        const bool written = out.write(data, size);
        out.flush();
        if (out.getStatus().failed())
            return juce::Result::fail(out.getStatus().getErrorMessage());
        if (!written)
            return juce::Result::fail("the write did not complete");
    }
    // Closing can still lose what the stream held back; the size on disk tells.
    if (temp.getFile().getSize() != juce::int64(size))
        return juce::Result::fail("the write did not complete");
    if (!temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail("cannot replace it");
    return juce::Result::ok();
}
} // namespace talvek
