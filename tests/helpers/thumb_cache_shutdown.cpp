// Shuts the toolkit down while the plug-in thumbnail cache's worker is still rendering, with one
// more shut-down singleton made after the cache that takes its time going, as the program's other
// ones do. Prints "requested N ready N" (the thumbs ready as shut-down began) and exits 0; the
// toolkit's leak or assertion messages mean that something the worker uses went before the
// worker. Uses the application-data folder that FERVALINE_APPDATA names. Built normally for the
// test suite; compiled with -fsanitize=thread (with the cache and the toolkit's core, events and
// graphics modules) it is the cache's race check at shut-down.

#include "ui/edit/filtercomponents/PluginThumbClasses.h"
#include "ui/plugins/PluginLibrary.h"

#include <cstdio>

using namespace PluginThumbClasses;

namespace
{
    struct SlowToGo  : public juce::DeletedAtShutdown
    {
        ~SlowToGo() override    { juce::Thread::sleep (300); }
    };
}

int main()
{
    juce::ScopedJuceInitialiser_GUI init;
    auto& cache = PluginThumbCache::getInstance();
    new SlowToGo();

    juce::Image picture (juce::Image::ARGB, 600, 400, true);
    picture.clear (picture.getBounds(), juce::Colours::orange);
    std::vector<PluginThumbPtr> thumbs;

    // A file of its own per plug-in, so that the worker keeps decoding into the toolkit's cache.
    for (int i = 0; i < 60; ++i)
        PluginLibrary::writeThumbnailFile ("VST3-Shutdown" + juce::String (i), picture);

    for (int i = 0; i < 60; ++i)
        for (int size = 0; size < 5; ++size)
            thumbs.push_back (cache.getThumb ("VST3-Shutdown" + juce::String (i), 0, 0, 100 + size, 80));

    while (! thumbs.front()->isReady())
        juce::Thread::sleep (1);

    const auto ready = std::count_if (thumbs.begin(), thumbs.end(), [] (auto& t) { return t->isReady(); });
    std::printf ("requested %d ready %d\n", (int) thumbs.size(), (int) ready);
    std::fflush (stdout);
    return 0;
}
