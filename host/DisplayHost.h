#pragma once
// What a host does before it shows plug-in windows on Linux: Xlib in thread-safe mode, and an
// X error handler that reports and carries on. JUCE leaves both to the application, and Xlib's
// default handler ends the process, which a bare X server without a window manager triggers
// (JUCE then sets window properties whose atoms do not exist).

// Call once, before any window is made. Does nothing where there is no Xlib.
void prepareDisplayForPluginWindows();

// X errors seen (and ignored) since then.
int ignoredDisplayErrors();
