#include "state/FileWrite.h"

#include <algorithm>

namespace talvek
{
namespace
{
// A chain of links longer than this is taken for a loop, as the system itself would.
constexpr int maxLinkHops = 40;

const char* const cutShort = "the write did not complete";

// A hidden name of its own beside target, ending ".tmp": a folder list that looks for the
// target's extension (a project library, a file dialog) never shows a write in progress.
juce::File temporaryBeside(const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    for (;;)
    {
        const auto name = "." + target.getFileName() + "." + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()) + ".tmp";
        if (!folder.getChildFile(name).exists())
            return folder.getChildFile(name);
    }
}
} // namespace

// A file stream that remembers any write that failed and how far the content reached: the file
// stream itself forgets a failed flush of its buffer, and closing can still lose bytes.
class FileReplacement::CheckedStream final : public juce::OutputStream
{
public:
    explicit CheckedStream(const juce::File& f) : file(f) {}

    bool openedOk() const noexcept { return file.openedOk(); }

    bool write(const void* data, size_t size) override
    {
        return noted(file.write(data, size));
    }
    bool writeRepeatedByte(juce::uint8 byte, size_t count) override
    {
        return noted(file.writeRepeatedByte(byte, count));
    }
    bool setPosition(juce::int64 position) override
    {
        return noted(file.setPosition(position));
    }
    juce::int64 getPosition() override { return file.getPosition(); }
    void flush() override { file.flush(); }

    // Flushes; ok when nothing failed, with how many bytes the file must hold.
    juce::Result finish(juce::int64& length)
    {
        file.flush();
        if (file.getStatus().failed())
            return file.getStatus();
        length = end;
        return failed ? juce::Result::fail(cutShort) : juce::Result::ok();
    }

private:
    bool noted(bool ok)
    {
        failed = failed || !ok;
        end = std::max(end, file.getPosition());
        return ok;
    }

    juce::FileOutputStream file;
    bool failed = false;
    juce::int64 end = 0;
};

FileReplacement::FileReplacement(const juce::File& file) : target(file)
{
    for (int hops = 0; target.isSymbolicLink(); ++hops)
    {
        if (hops == maxLinkHops)
        {
            refused = juce::Result::fail("too many symbolic links");
            return;
        }
        target = target.getLinkedTarget();
    }
    if (target.isDirectory())
    {
        refused = juce::Result::fail("it is a folder");
        return;
    }
    temp = std::make_unique<juce::TemporaryFile>(target, temporaryBeside(target));
    out = std::make_unique<CheckedStream>(temp->getFile());
    if (!out->openedOk())
    {
        refused = juce::Result::fail("cannot create a file in " + target.getParentDirectory().getFullPathName());
        out.reset();
    }
}

FileReplacement::~FileReplacement() = default;

juce::OutputStream* FileReplacement::stream() noexcept
{
    return out.get();
}

juce::Result FileReplacement::commit()
{
    if (refused.failed())
        return refused;
    if (out == nullptr)
        return juce::Result::fail(cutShort);
    juce::int64 length = 0;
    const juce::Result written = out->finish(length);
    out.reset(); // closes the file
    if (written.failed())
        return written;
    if (temp->getFile().getSize() != length)
        return juce::Result::fail(cutShort);
    if (!temp->overwriteTargetFileWithTemporary())
        return juce::Result::fail("cannot replace it");
    return juce::Result::ok();
}

juce::Result writeFileSafely(const juce::File& file, const void* data, size_t size)
{
    FileReplacement replacement(file);
    if (auto* out = replacement.stream())
        out->write(data, size);
    return replacement.commit();
}
} // namespace talvek
