#include "fervaline_TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdlib>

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

    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = RUN_ALL_TESTS();
        juce::DeletedAtShutdown::deleteAll();
    }

    scratch.deleteRecursively();
    return result;
}
