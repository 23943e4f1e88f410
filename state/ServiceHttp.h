#pragma once
// The services' two requests over JUCE's URL streams: a GET whose reply is read within a bound
// and a JSON POST whose reply is not read. Both give up after 8 s without a connection (or a
// transfer slower than 100 bytes a second for as long), follow at most five redirects and
// count only a 2xx status as success. A request can be cancelled from another thread through
// its job.

#include <juce_core/juce_core.h>

namespace talvek
{
class ServiceJob;

constexpr int serviceTimeoutMs = 8000;
constexpr int serviceMaxRedirects = 5;
// A reply is read to at most this many bytes and then cut to this many characters: four bytes a
// character at most, so the bound never changes what the cut keeps, and a hostile server cannot
// make the thread read or hold more.
constexpr int replyMaxBytes = 16384;
constexpr int replyMaxChars = 4096;

struct HttpReply
{
    bool opened = false; // a connection was made and a status line came back
    int status = 0;
    juce::String text; // GET only: the reply's first replyMaxChars characters
    bool succeeded() const noexcept { return opened && status >= 200 && status <= 299; }
};

HttpReply httpGet(const juce::String& address, ServiceJob& job);
HttpReply httpPostJson(const juce::String& address, const juce::String& body, ServiceJob& job);

// At most maxBytes of the stream, stopping at its end.
juce::MemoryBlock readAtMost(juce::InputStream& in, int maxBytes);

// The bytes as UTF-8 text cut to maxChars characters. A sequence cut off at the end (the read's
// bound) is dropped; bytes that are not UTF-8 give no text.
juce::String replyText(const juce::MemoryBlock& bytes, int maxChars);
} // namespace talvek
