#pragma once
// Whether this process can start a web view. JUCE's WebKitGTK view runs in a child process: in a
// JUCE application the program reruns itself as that child; anywhere else a helper program opens
// the file that holds this code and calls its child entry. A plug-in bundle can be opened so; a
// program (talvek-host, a test) cannot, and the helper's failure would take the process down with
// SIGPIPE on the first message to it. There the editor makes no view at all.

namespace talvek
{
bool webViewCanStart();
} // namespace talvek
