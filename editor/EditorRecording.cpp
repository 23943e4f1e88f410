// Recording the output to a WAV file, the page's Rec button: "record" starts and stops it, the
// timer sends the whole seconds written, and a finished file is kept (and shown) or, holding no
// audio, deleted. The recorder itself and its writer thread are the processor's.
#include "editor/TalvekEditor.h"

#include "editor/ProjectNames.h"
#include "processor/TalvekProcessor.h"
#include "state/JsonText.h"

namespace
{
// A recording needs a rate; a host that has not given one yet gets a common one.
constexpr double fallbackRate = 48000.0;
constexpr int smallestBufferFrames = 32768;

double recordingRate(const TalvekProcessor& p)
{
    const double rate = p.getSampleRate();
    return rate > 0 ? rate : fallbackRate;
}

// Two seconds of audio, and never less than the recorder's thread needs between its drains at
// low rates.
int bufferFramesFor(double rate)
{
    return juce::jmax(smallestBufferFrames, int(2.0 * rate));
}

// The project's name (or the product's) and the minute it started; "_2", "_3" ... for a second
// take within the minute.
juce::File recordingTarget(const juce::File& folder, const juce::String& project, const juce::Time& now)
{
    auto part = juce::File::createLegalFileName(project.trim());
    if (part.isEmpty())
        part = "TALVEK";
    const auto stem = part + now.formatted(" %Y-%m-%d %H%M");
    auto target = folder.getChildFile(stem + ".wav");
    for (int i = 2; target.exists(); ++i)
        target = folder.getChildFile(stem + "_" + juce::String(i) + ".wav");
    return target;
}

juce::String whereSaved()
{
    return juce::String(juce::CharPointer_UTF8(" (Music \xe2\x80\xba TALVEK \xe2\x80\xba Recordings)."));
}
} // namespace

juce::File TalvekEditor::recordingsFolder()
{
    return talvek::productFolder().getChildFile("Recordings");
}

void TalvekEditor::onRecordEvent(juce::var payload)
{
    const auto op = payload.getProperty("op", {}).toString();
    const bool recording = processor.recorder.isActive();
    if (op == "stop" || (op == "toggle" && recording))
        finishRecording(true);
    else if (!recording)
        startRecording();
}

void TalvekEditor::startRecording()
{
    const auto folder = recordingsFolder();
    const double rate = recordingRate(processor);
    bool started = false;
    if (folder.createDirectory().wasOk() && folder.isDirectory())
    {
        const auto target = recordingTarget(folder, currentProject, clock->localTime());
        processor.recorder.stop();
        target.deleteFile();
        started = processor.recorder.start(target, rate, bufferFramesFor(rate));
    }
    if (!started)
        send("record", talvek::jsonObject({ { "text", "Could not start recording." } }));
    sendRecord();
}

void TalvekEditor::sendRecord()
{
    auto& recorder = processor.recorder;
    if (recorder.isLimitHit() || (recorder.isActive() && recorder.hasWriteFailed()))
    {
        finishRecording(true);
        return;
    }
    const auto sec = recorder.isActive() ? juce::int32(double(recorder.getFramesWritten()) / recordingRate(processor)) : -1;
    if (sec == lastRecordSecond)
        return;
    lastRecordSecond = sec;
    send("record", talvek::jsonObject({ { "sec", sec } }));
}

// A file no longer than the header the writer put in front of the audio holds nothing worth
// keeping. With report off (the window closing) the file stays as it is, whatever it holds.
void TalvekEditor::finishRecording(bool report)
{
    const auto file = processor.recorder.stop();
    if (file == juce::File() || !report)
        return;
    const bool cut = processor.recorder.hasWriteFailed();
    sendRecord();
    if (file.existsAsFile() && file.getSize() > processor.recorder.getHeaderBytes())
    {
        desktop->reveal(file);
        send("record", talvek::jsonObject({ { "text", "Saved " + file.getFileName() + whereSaved()
                                                          + (cut ? " Writing failed; the recording stopped early." : "") } }));
        return;
    }
    file.deleteFile();
    send("record", talvek::jsonObject({ { "text", "Nothing recorded." } }));
}
