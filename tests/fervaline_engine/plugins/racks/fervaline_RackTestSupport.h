/*
 * Gives rack tests an Edit whose plug-ins and wiring they can build and then read back as short
 * strings. While a test runs, the fixture's own headless services are the installed application
 * services, so what the engine shows through them lands in a list the test can read.
 */
#pragma once

#include "../fervaline_FilterChainTestSupport.h"
#include "fervaline_engine/plugins/fervaline_RackFilterTypeList.h"
#include "fervaline_engine/plugins/racks/fervaline_RackFilter.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"

namespace fervaline_test
{

//==============================================================================
/** A chain test with headless services (their bubbles are the test's) and helpers for racks
    of "chaintest" plug-ins. */
class RackTest  : public FilterChainTest
{
protected:
    void SetUp() override
    {
        FilterChainTest::SetUp();
        previousServices = fervaline_engine::ApplicationServices::setInstance (&services);
    }

    void TearDown() override
    {
        // The Edit goes first, while the headless services are still installed, so that its
        // destruction doesn't meet the previous ones.
        edit.reset();
        fervaline_engine::ApplicationServices::setInstance (previousServices);
        FilterChainTest::TearDown();
    }

    fervaline_engine::RackFilterTypeList& racks() const     { return edit->getRackList(); }

    /** A new chaintest plug-in of the Edit, outside any chain. */
    juce::ReferenceCountedObjectPtr<ChainTestFilter> newChainTest (float gain = 1.0f, int widenTo = 0)
    {
        auto f = edit->getPluginCache().createNewFilter ("chaintest", {});
        auto* c = dynamic_cast<ChainTestFilter*> (f.get());
        c->gain = gain;
        c->widenTo = widenTo;
        // f keeps the plug-in alive until the returned pointer holds its own reference.
        return c;
    }

    /** "src.srcPin>dst.dstPin" per wire, in order; rack ends are written "R". */
    static juce::String describeWires (const fervaline_engine::RackFilterType& rack,
                                       const juce::StringArray& names, const juce::Array<fervaline_engine::AudioFilter*>& filters)
    {
        // names and filters run in parallel: filters[i] is written as names[i]. With a filter "a"
        // in the list, a wire from the rack's pin 1 to that filter's pin 0 reads "R.1>a.0"; a
        // valid ID that isn't in filters gives "?".
        auto nameOf = [&] (fervaline_engine::ProjectItemID id) -> juce::String
        {
            if (id.isInvalid())
                return "R";

            for (int i = 0; i < filters.size(); ++i)
                if (filters[i]->getID() == id)
                    return names[i];

            return "?";
        };

        juce::StringArray s;

        for (auto* c : rack.getConnections())
            s.add (nameOf (c->src.get()) + "." + juce::String (c->srcPin.get()) + ">"
                    + nameOf (c->dst.get()) + "." + juce::String (c->dstPin.get()));

        return s.joinIntoString (" ");
    }

    juce::StringArray bubbles() const
    {
        juce::StringArray s;

        for (auto& item : services.getShownItems())
            if (item.kind == "bubble")
                s.add (item.text);

        return s;
    }

    fervaline_engine::HeadlessApplicationServices services;

private:
    fervaline_engine::ApplicationServices* previousServices = nullptr;
};

} // namespace fervaline_test
