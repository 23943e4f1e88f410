/*
 * Turns text from the page into file names and compares or resolves files on disk. The naming
 * functions work on strings and paths alone and create nothing. The last two ask the file system,
 * so their answers hold only for the moment of the call.
 */
#include "editor/ProjectNames.h"

#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace talvek
{
namespace
{
constexpr int maxNameLength = 60;

bool endsWithProjectExtension(const juce::String& name)
{
    return name.endsWithIgnoreCase(projectExtension);
}
} // namespace

juce::File productFolder()
{
    return juce::File::getSpecialLocation(juce::File::userMusicDirectory).getChildFile("TALVEK");
}

juce::String cleanProjectName(const juce::String& name)
{
    // Trimmed again after each step, since removing characters, the extension or the tail can
    // expose a space: " Song .TALVEK" gives "Song".
    auto n = juce::File::createLegalFileName(name.trim()).trim();
    if (endsWithProjectExtension(n))
        n = n.dropLastCharacters(int(std::strlen(projectExtension))).trim();
    return n.substring(0, maxNameLength).trim();
}

juce::String suggestedProjectFileName(const juce::String& name)
{
    auto n = juce::File::createLegalFileName(name.trim());
    if (n.isEmpty())
        n = "TALVEK project";
    return endsWithProjectExtension(n) ? n : n + projectExtension;
}

juce::File withExtension(const juce::File& file, const char* extension)
{
    return file.hasFileExtension(extension) ? file : file.withFileExtension(extension);
}

juce::String replaceQuestion(const juce::File& file)
{
    return juce::String(juce::CharPointer_UTF8("\xe2\x80\x9c")) + file.getFileName()
         + juce::String(juce::CharPointer_UTF8("\xe2\x80\x9d")) + " already exists. Replace it?";
}

bool sameFileOnDisk(const juce::File& a, const juce::File& b)
{
    // A file that is missing or can't be read by stat equals nothing, not even itself. Inode
    // numbers are unique only within one device, so both are compared; stat follows links, so a
    // link equals its target.
    struct stat sa {}, sb {};
    return stat(a.getFullPathName().toRawUTF8(), &sa) == 0 && stat(b.getFullPathName().toRawUTF8(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

juce::String realPath(const juce::File& file)
{
    std::error_code error;
    // canonical needs an existing path; with the error argument it reports failure there.
    const auto real = std::filesystem::canonical(file.getFullPathName().toStdString(), error);
    return error ? file.getFullPathName() : juce::String(real.string());
}
} // namespace talvek
