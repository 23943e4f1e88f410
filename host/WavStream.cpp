/*
 * Keeps a copy of a file's opening bytes as they are written, then writes them back once as a
 * corrected float header. WavStream copies into the caller's block at the position the target
 * reports, before the write moves it, so a seek back to rewrite the header updates the copy as it
 * updates the file. rewriteMendedHeader works from that copy, with no read of the target, and must
 * run after the last header write.
 */
#include "host/WavStream.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int formatIeeeFloat = 3;
constexpr size_t chunkHead = 8;    // id and size
constexpr size_t plainFormat = 16; // the format chunk without an extension size
constexpr size_t taken = 2 + chunkHead + 4; // the extension size, and the fact chunk

bool isId(const juce::uint8* at, const char* id)
{
    return std::memcmp(at, id, 4) == 0;
}

juce::uint32 read32(const juce::uint8* at)
{
    return juce::ByteOrder::littleEndianInt(at);
}

void write32(juce::uint8* at, juce::uint32 v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = juce::uint8(v >> (8 * i));
}

void write16(juce::uint8* at, juce::uint16 v)
{
    at[0] = juce::uint8(v);
    at[1] = juce::uint8(v >> 8);
}
} // namespace

bool mendFloatWavHeader(juce::MemoryBlock& header)
{
    auto* b = static_cast<juce::uint8*>(header.getData());
    const size_t size = header.getSize();
    if (size < 12 || !isId(b, "RIFF") || !isId(b + 8, "WAVE"))
        return false;

    // The chunks inside the kept bytes: padding, then format, then data.
    size_t at = 12;
    // Chunk bodies are padded to an even length, so a chunk of size 5 moves at by 8 + 5 + 1 = 14.
    while (at + chunkHead <= size && !isId(b + at, "JUNK"))
        at += chunkHead + read32(b + at + 4) + (read32(b + at + 4) & 1);
    const size_t junk = at;
    if (junk + chunkHead > size)
        return false;
    const juce::uint32 junkSize = read32(b + junk + 4);
    const size_t fmt = junk + chunkHead + junkSize;
    const size_t data = fmt + chunkHead + plainFormat;
    // The bound on data is tested before the reads at fmt and data, which a junkSize taken from
    // the header could otherwise send past the block.
    if ((junkSize & 1) != 0 || junkSize < taken || data + chunkHead > size || !isId(b + fmt, "fmt ")
        || read32(b + fmt + 4) != plainFormat || juce::ByteOrder::littleEndianShort(b + fmt + chunkHead) != formatIeeeFloat
        || !isId(b + data, "data"))
        return false;
    const juce::uint16 blockAlign = juce::ByteOrder::littleEndianShort(b + fmt + chunkHead + 12);
    if (blockAlign == 0)
        return false;
    const juce::uint32 frames = read32(b + data + 4) / blockAlign;

    // Padding shortened by what the format chunk and the fact chunk take; they follow it, so the
    // data chunk does not move.
    juce::uint8 format[plainFormat];
    // The new format chunk starts 14 bytes earlier and overlaps the old one, so the fields are
    // saved first.
    std::memcpy(format, b + fmt + chunkHead, plainFormat);
    juce::uint8* p = b + junk;
    // With junk at 12 and junkSize 52, data is at 96; the padding shrinks to 38, fmt lands at 58,
    // fact at 84, and 84 + 12 is 96 again.
    write32(p + 4, junkSize - juce::uint32(taken));
    p += chunkHead;
    std::memset(p, 0, junkSize - taken);
    p += junkSize - taken;
    std::memcpy(p, "fmt ", 4);
    write32(p + 4, juce::uint32(plainFormat + 2));
    std::memcpy(p + chunkHead, format, plainFormat);
    write16(p + chunkHead + plainFormat, 0); // no extension
    p += chunkHead + plainFormat + 2;
    std::memcpy(p, "fact", 4);
    write32(p + 4, 4);
    write32(p + chunkHead, frames);
    jassert(p + chunkHead + 4 == b + data);
    return true;
}

WavStream::WavStream(juce::OutputStream& t, juce::MemoryBlock& firstBytes) : target(t), head(firstBytes) {}

void WavStream::keep(const void* data, size_t size)
{
    const juce::int64 at = target.getPosition();
    if (at < 0 || at >= juce::int64(headerBytes))
        return;
    // A write of 20 bytes at position 250 keeps its first 6.
    const size_t n = std::min(size, headerBytes - size_t(at));
    head.ensureSize(size_t(at) + n, true);
    if (data != nullptr)
        head.copyFrom(data, int(at), n);
}

bool WavStream::write(const void* data, size_t size)
{
    keep(data, size);
    return target.write(data, size);
}

bool WavStream::writeRepeatedByte(juce::uint8 byte, size_t count)
{
    const juce::int64 at = target.getPosition();
    if (at >= 0 && at < juce::int64(headerBytes))
    {
        const size_t n = std::min(count, headerBytes - size_t(at));
        head.ensureSize(size_t(at) + n, true);
        std::memset(static_cast<char*>(head.getData()) + at, byte, n);
    }
    return target.writeRepeatedByte(byte, count);
}

bool rewriteMendedHeader(juce::OutputStream& target, juce::MemoryBlock firstBytes)
{
    // Nothing to mend counts as success and leaves the target untouched.
    if (!mendFloatWavHeader(firstBytes))
        return true;
    const juce::int64 end = target.getPosition();
    return target.setPosition(0) && target.write(firstBytes.getData(), firstBytes.getSize()) && target.setPosition(end);
}
