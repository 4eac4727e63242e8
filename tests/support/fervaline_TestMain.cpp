#include "fervaline_TestSupport.h"

#include "misc/BrokenPipes.h"

#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdlib>
#include <dlfcn.h>

namespace
{
    /** The toolkit ignores X errors only in applications, and a display without a window manager
        gives some (WM_STATE is missing) that would end the test process: tests that open windows
        get the application's behaviour. The library stays loaded for the toolkit to use. */
    void ignoreXErrorsAsTheApplicationDoes()
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            return;

        using Handler = int (*) (void*, void*);

        if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
            if (auto* setHandler = reinterpret_cast<Handler (*) (Handler)> (dlsym (x11, "XSetErrorHandler")))
                setHandler ([] (void*, void*) { return 0; });
    }
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // No test may reach the user's own folders: an unset FERVALINE_APPDATA gets a scratch folder.
    auto scratch = juce::File::createTempFile ("fervaline_tests");

    if (juce::SystemStats::getEnvironmentVariable ("FERVALINE_APPDATA", {}).isEmpty())
    {
        scratch.createDirectory();
        ::setenv ("FERVALINE_APPDATA", scratch.getFullPathName().toRawUTF8(), 1);
    }

    ignoreXErrorsAsTheApplicationDoes();

    // As in the application: a write to a closed pipe (a helper program that quit, a JACK
    // server that dropped a client) fails that test, not every test after it.
    surviveBrokenPipes();
    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = RUN_ALL_TESTS();

        // As the application's shut-down does: the job pool is not one of the toolkit's
        // deleted-at-shut-down objects, and tests that only used it leave it behind.
        fervaline_engine::BackgroundJobManager::deleteAtShutdown();
        juce::DeletedAtShutdown::deleteAll();
    }

    scratch.deleteRecursively();
    return result;
}
