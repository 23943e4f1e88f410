#include "state/ServiceHttp.h"

#include "state/ServiceThreads.h"

namespace talvek
{
namespace
{
// The stream held by its job while it connects and reads, so a cancel reaches it.
class JobStream
{
public:
    JobStream(const juce::URL& url, ServiceJob& j, const juce::String& extraHeaders) : stream(url, false), job(j)
    {
        stream.withConnectionTimeout(serviceTimeoutMs).withNumRedirectsToFollow(serviceMaxRedirects);
        if (extraHeaders.isNotEmpty())
            stream.withExtraHeaders(extraHeaders);
        held = job.begin(stream);
    }
    ~JobStream()
    {
        if (held)
            job.end();
    }
    JobStream(const JobStream&) = delete;
    JobStream& operator=(const JobStream&) = delete;

    // Connects; the reply's status when a connection was made.
    HttpReply open()
    {
        HttpReply reply;
        if (!held || !stream.connect(nullptr))
            return reply;
        reply.status = stream.getStatusCode();
        reply.opened = reply.status > 0;
        return reply;
    }

    juce::WebInputStream stream;

private:
    ServiceJob& job;
    bool held = false;
};

// Bytes of a UTF-8 sequence that starts with lead (0 for a byte that starts none).
int sequenceLength(unsigned char lead) noexcept
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xe0) == 0xc0)
        return 2;
    if ((lead & 0xf0) == 0xe0)
        return 3;
    if ((lead & 0xf8) == 0xf0)
        return 4;
    return 0;
}
} // namespace

HttpReply httpGet(const juce::String& address, ServiceJob& job)
{
    JobStream request(juce::URL(address), job, {});
    HttpReply reply = request.open();
    if (reply.succeeded())
        reply.text = replyText(readAtMost(request.stream, replyMaxBytes), replyMaxChars);
    return reply;
}

HttpReply httpPostJson(const juce::String& address, const juce::String& body, ServiceJob& job)
{
    JobStream request(juce::URL(address).withPOSTData(body), job, "Content-Type: application/json");
    return request.open();
}

juce::MemoryBlock readAtMost(juce::InputStream& in, int maxBytes)
{
    juce::MemoryBlock out;
    out.setSize(size_t(maxBytes));
    int got = 0;
    while (got < maxBytes)
    {
        const int n = in.read(static_cast<char*>(out.getData()) + got, maxBytes - got);
        if (n <= 0)
            break;
        got += n;
    }
    out.setSize(size_t(got));
    return out;
}

juce::String replyText(const juce::MemoryBlock& bytes, int maxChars)
{
    const auto* data = static_cast<const unsigned char*>(bytes.getData());
    size_t size = bytes.getSize();
    // Back over the last sequence's continuation bytes to its lead; drop it when it is short.
    size_t lead = size;
    while (lead > 0 && size - lead < 4 && (data[lead - 1] & 0xc0) == 0x80)
        --lead;
    if (lead > 0)
    {
        const int wanted = sequenceLength(data[lead - 1]);
        if (wanted > 1 && size - (lead - 1) < size_t(wanted))
            size = lead - 1;
    }
    const auto* text = reinterpret_cast<const char*>(data);
    if (size == 0 || !juce::CharPointer_UTF8::isValidString(text, int(size)))
        return {};
    return juce::String::fromUTF8(text, int(size)).substring(0, maxChars);
}
} // namespace talvek
