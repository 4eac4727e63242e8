#include "fervaline_RenderTestSupport.h"
#include "../../plugins/fervaline_PluginTestSupport.h"
#include "../../plugins/vst/fervaline_FakePluginInstance.h"

#include <fervaline_engine/model/export/fervaline_FilterNodeVisitor.h>
#include <fervaline_engine/model/export/fervaline_HostedPluginRenderHooks.h>
#include <fervaline_engine/model/export/fervaline_RackFilterContents.h>
#include <fervaline_engine/plugins/vst/fervaline_PluginInstanceWrapper.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

namespace
{
    /** A hosted plug-in stand-in: it keeps a tail of a number of loud blocks that a reset does
        not clear (as a reverb that ignores it), and its instance notes its processing modes. */
    class TailFilter  : public CountingFilter,
                        public fe::HostedPluginRenderHooks
    {
    public:
        using CountingFilter::CountingFilter;

        static juce::ReferenceCountedObjectPtr<TailFilter> make (fe::Edit& e)
        {
            juce::ValueTree v (fe::IDs::FILTER);
            v.setProperty (fe::IDs::type, "vst", nullptr);
            return new TailFilter ({ e, v });
        }

        void applyToBuffer (const fe::NodeRenderContext& rc) override
        {
            // Counted before the tail check, so the silent block that ends a flush counts too. The
            // match is exact: a block starting at any other time is not counted.
            if (rc.streamTime.getStart() == -1.0)     // the flush's blocks; the pre-roll's start later
                ++flushBlocks;

            // Each call uses up one loud block, whatever its length, so the tail ends only by
            // being rendered.
            if (tailBlocksLeft > 0)
            {
                --tailBlocksLeft;
                for (int c = 0; c < rc.destBuffer->getNumChannels(); ++c)
                    juce::FloatVectorOperations::fill (rc.destBuffer->getWritePointer (c, rc.bufferStartSample), 0.5f, rc.bufferNumSamples);
            }
        }

        // Null stands for a plug-in that is not loaded, though the wrapper itself still exists.
        fe::PluginInstanceWrapper* getInstanceWrapper() const override  { return loaded ? wrapper.get() : nullptr; }

        int tailBlocksLeft = 0, flushBlocks = 0;
        bool loaded = true;
        // Must stay declared above wrapper, whose initialiser passes this array to the fake
        // instance; members are built in declaration order.
        juce::Array<bool> modes;
        std::unique_ptr<fe::PluginInstanceWrapper> wrapper { std::make_unique<fe::PluginInstanceWrapper> (*this, std::make_unique<FakePluginInstance> (modes)) };
    };

    struct TestRack  : public CountingFilter,
                       public fe::RackFilterContents
    {
        using CountingFilter::CountingFilter;
        juce::Array<fe::AudioFilter*> getFiltersInRack() const override  { return inside; }
        // Plain pointers that own nothing, so the test must hold its own references to these
        // filters.
        juce::Array<fe::AudioFilter*> inside;
    };
}

class RenderPluginTest  : public RenderTest {};

TEST_F (RenderPluginTest, FlushingEmptiesHostedTailsAndTheRenderLeavesThemRealtime)
{
    openEditWith ({});

    // For a loaded, enabled filter the expected count is the tail plus one: five loud blocks, then
    // a sixth found silent, gives 6.
    struct Case { const char* name; int tailBlocks; bool loaded, enabled; int expectedFlushBlocks; };

    const Case cases[] = {
        { "already silent: one block", 0, true, true, 1 },
        { "a tail of five blocks", 5, true, true, 6 },
        { "not loaded: left alone", 5, false, true, 0 },
        { "disabled: left alone", 5, true, false, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new filter for each case starts flushBlocks at 0 and modes empty.
        auto filter = TailFilter::make (*edit);
        filter->tailBlocksLeft = c.tailBlocks;
        filter->loaded = c.loaded;
        filter->setEnabled (c.enabled);

        auto p = audioParams ({}, { 0.0, 0.1 });
        auto* graph = filter->createAudioNode (new RenderProbeNode ([] (double) { return 0.0f; }), false);
        fe::Renderer::RenderTask task ("plug-ins", p, graph);
        runOnThisThread (task);

        EXPECT_EQ (filter->flushBlocks, c.expectedFlushBlocks);

        // Offline for the render, realtime again after it.
        if (c.loaded && c.enabled)
            EXPECT_EQ (filter->modes, juce::Array<bool> ({ true, false }));
        else
            EXPECT_TRUE (filter->modes.isEmpty());
    }
}

TEST_F (RenderPluginTest, TheVisitorFindsEachPluginOnceIncludingThoseInsideRacks)
{
    openEditWith ({});
    auto a = TailFilter::make (*edit), b = TailFilter::make (*edit);
    juce::ValueTree v (fe::IDs::FILTER);
    v.setProperty (fe::IDs::type, "rack", nullptr);
    juce::ReferenceCountedObjectPtr<TestRack> rack (new TestRack ({ *edit, v }));
    // b is listed twice and a is also in the graph itself, so only one of these three entries is
    // new: 2 filters become 3.
    rack->inside = { b.get(), a.get(), b.get() };

    std::unique_ptr<fe::AudioNode> graph (rack->createAudioNode (a->createAudioNode (new RenderProbeNode ([] (double) { return 0.0f; }), false), false));
    fe::FilterNodeVisitor visitor;
    graph->visitNodes (visitor);
    // The graph walk alone finds the rack and a; b has no node and appears only after the next
    // call.
    ASSERT_EQ (visitor.filters.size(), 2);
    visitor.addFiltersInsideRacks();

    // An assertion that stops the test, as the indexing below needs three entries.
    ASSERT_EQ (visitor.filters.size(), 3);
    EXPECT_EQ (visitor.filters[0].get(), rack.get());
    EXPECT_EQ (visitor.filters[1].get(), a.get());
    EXPECT_EQ (visitor.filters[2].get(), b.get());
}

} // namespace fervaline_test
