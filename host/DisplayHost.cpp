/*
 * Loads Xlib at run time, puts it in thread-safe mode and installs a handler that counts X errors
 * in one atomic counter, which the query function reads back. Outside Linux the setup does nothing
 * and the count stays 0.
 */
#include "host/DisplayHost.h"

#include <atomic>
#include <iostream>

#if defined(__linux__)
 #include <dlfcn.h>
#endif

namespace
{
std::atomic<int> errors { 0 };

#if defined(__linux__)
// The start of Xlib's XErrorEvent; Xlib is loaded at run time, as JUCE loads it.
struct XErrorStart
{
    int type;
    void* display;
    unsigned long resourceId, serial;
    unsigned char errorCode, requestCode, minorCode;
};

int countError(void*, XErrorStart* e)
{
    // The post-increment yields the old count, so the first error is printed and later ones are
    // only counted.
    if (errors++ == 0)
        std::cerr << "X error " << int(e->errorCode) << " on request " << int(e->requestCode)
                  << " ignored, as hosts do" << std::endl;
    return 0;
}
#endif
} // namespace

void prepareDisplayForPluginWindows()
{
#if defined(__linux__)
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    if (x11 == nullptr)
        return;
    if (auto* initThreads = reinterpret_cast<int (*)()>(dlsym(x11, "XInitThreads")))
        initThreads();
    using Handler = int (*)(void*, XErrorStart*);
    if (auto* setHandler = reinterpret_cast<Handler (*)(Handler)>(dlsym(x11, "XSetErrorHandler")))
        setHandler(countError);
#endif
}

int ignoredDisplayErrors()
{
    return errors.load();
}
