#include "fervaline_engine/plugins/vst/fervaline_TestPluginBundles.h"
#include "ui/edit/plugins/PluginEditorTeardown.h"

#include <fervaline_engine/plugins/vst/fervaline_AsyncPluginDeleter.h>

#include "support/fervaline_TestSupport.h"

#include <cstring>

using namespace fervaline_test;
using namespace fervaline_engine;

namespace
{
    /** Takes the small blocks the allocator has just been given back and fills them, so that
        anything still reading freed memory reads rubbish (and crashes) rather than stale data. */
    struct FreedMemoryFiller
    {
        FreedMemoryFiller()     { blocks.reserve (64 * 16); }

        void fill()
        {
            for (size_t size = 16; size <= 1024; size += 16)
                for (int i = 0; i < 16; ++i)
                {
                    blocks.emplace_back (new char[size]);
                    std::memset (blocks.back().get(), 0xa5, size);
                }
        }

        std::vector<std::unique_ptr<char[]>> blocks;
    };
}

// The toolkit's VST3 host shares one run loop between plug-ins and editors. A teardown in the
// same pass of the message loop as the plug-in's own waiting events leaves their callbacks a
// run loop to run on.
TEST (PluginEditorTeardownTest, APluginGoingWhileItsOwnEventsWaitLeavesTheirCallbacksARunLoop)
{
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    juce::String error;
    auto plugin = formats.createPluginInstance (TestPluginBundles::describe (TestPluginBundles::gain()), 44100.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);
    pumpFor (300);      // the editor is attached: the plug-in's descriptors are on our loop

    FreedMemoryFiller filler;
    bool tornDown = false;

    juce::MessageManager::callAsync ([&]
    {
        deleteEditorThenPlugin (std::move (editor), std::move (plugin));
        filler.fill();
        tornDown = true;
    });

    // Meanwhile the plug-in's editor timers post to its own queue, so its descriptor is ready in
    // the same pass as ours, and comes after it.
    juce::Thread::sleep (250);
    ASSERT_TRUE (pumpUntil ([&] { return tornDown; }, 10000));
    filler.blocks.clear();

    auto* deleter = AsyncPluginDeleter::getInstanceWithoutCreating();
    EXPECT_TRUE (deleter == nullptr
                 || pumpUntil ([&] { return deleter->getNumPending() == 0; }, 10000)) << "the plug-in was never deleted";
}
