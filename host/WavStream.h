#pragma once
// The stream talvek-host hands JUCE's WAV writer, and the mend its float header needs.
//
// JUCE writes a float stereo WAV's format chunk in the 16-byte form that only PCM may use: every
// other format carries the size of its extension (0 here), and a float file states its length in
// frames in a "fact" chunk. Without them sox and soxi warn on every file. The writer also puts a
// padding chunk before the format chunk (room for a header of files over 4 GB), so the mend takes
// its bytes from there: the header keeps its size and the samples stay where they were, byte for
// byte.

#include <juce_core/juce_core.h>

#include <cstddef>

// The header in place: a padding chunk straight before a 16-byte format chunk of IEEE float
// data gives 14 of its bytes to the format chunk's extension size and a fact chunk holding the
// frame count of the data chunk. False, and header as it was, for any other header (PCM, a
// large file's header, one without the padding).
bool mendFloatWavHeader(juce::MemoryBlock& header);

// Passes every write on to a stream it does not own (the writer insists on owning its stream;
// the checked file writer keeps its own so that a render is committed only once whole) and
// copies what lands in the file's first headerBytes, where the header is, into firstBytes.
class WavStream final : public juce::OutputStream
{
public:
    static constexpr size_t headerBytes = 256; // JUCE's float header without metadata takes 104

    WavStream(juce::OutputStream& target, juce::MemoryBlock& firstBytes);
    bool write(const void* data, size_t size) override;
    bool writeRepeatedByte(juce::uint8 byte, size_t count) override;
    bool setPosition(juce::int64 position) override { return target.setPosition(position); }
    juce::int64 getPosition() override { return target.getPosition(); }
    void flush() override { target.flush(); }

private:
    void keep(const void* data, size_t size);

    juce::OutputStream& target;
    juce::MemoryBlock& head;
};

// Once the writer is gone (its last word is the header): writes the kept header, mended, over
// the start of target. True when it needed no mend or the rewrite went through.
bool rewriteMendedHeader(juce::OutputStream& target, juce::MemoryBlock firstBytes);
