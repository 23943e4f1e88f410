// talvek-host render: runs the processor offline with the transport running on its internal
// clock and writes the output as a 32-bit float stereo WAV file.
#include "host/Commands.h"
#include "host/Instance.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "processor/TalvekProcessor.h"

#include <iostream>

int renderCommand(const Args& args)
{
    const double sr = args.number("sr", 48000.0);
    const int block = juce::jlimit(1, 1 << 16, int(args.number("block", 512)));
    const double seconds = juce::jmax(0.0, args.number("seconds", 4.0));
    const juce::String outPath = args.get("out");
    if (outPath.isEmpty() || sr <= 0.0)
    {
        std::cerr << "render: --out FILE.wav is required and --sr must be positive\n";
        return 2;
    }

    auto instance = makeInstance(args, sr, block);
    if (instance == nullptr)
        return 1;
    instance->enableAllBuses();
    instance->setRateAndBufferSizeDetails(sr, block);
    instance->prepareToPlay(sr, block);

    const juce::File outFile = juce::File::getCurrentWorkingDirectory().getChildFile(outPath);
    outFile.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(outFile);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (stream->openedOk())
        writer.reset(wav.createWriterFor(stream.get(), sr, 2, 32, {}, 0));
    if (writer == nullptr)
    {
        std::cerr << "render: cannot write " << outFile.getFullPathName() << "\n";
        return 1;
    }
    stream.release();

    const int channels = juce::jmax(2, instance->getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer(channels, block);
    juce::MidiBuffer midi;
    const juce::int64 total = juce::int64(seconds * sr + 0.5);
    for (juce::int64 done = 0; done < total;)
    {
        const int n = int(juce::jmin<juce::int64>(block, total - done));
        buffer.setSize(channels, n, false, false, true);
        buffer.clear();
        midi.clear();
        instance->processBlock(buffer, midi);
        if (instance->getTotalNumOutputChannels() == 1)
            buffer.copyFrom(1, 0, buffer, 0, 0, n);
        writer->writeFromAudioSampleBuffer(buffer, 0, n);
        done += n;
    }
    writer.reset();
    instance->releaseResources();
    std::cout << "wrote " << outFile.getFullPathName() << " (" << seconds << " s at " << sr << " Hz)\n";
    return 0;
}
