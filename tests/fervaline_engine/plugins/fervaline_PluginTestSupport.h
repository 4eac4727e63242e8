#pragma once

#include "../model/fervaline_EditTestSupport.h"
#include "support/fervaline_LogCapture.h"
#include "fervaline_engine/plugins/fervaline_AudioFilter.h"
#include "fervaline_engine/plugins/fervaline_AudioFilterCache.h"
#include "fervaline_engine/plugins/fervaline_FilterManager.h"
#include "fervaline_engine/model/edit/fervaline_Edit.h"
#include "fervaline_engine/utilities/fervaline_Identifiers.h"

#include <atomic>
#include <thread>

namespace fervaline_test
{

//==============================================================================
/**
    A plug-in of whatever type its node names, which counts the calls the base makes into it:
    for tests of the base's bookkeeping and of code that only needs some plug-in.
*/
class CountingFilter  : public fervaline_engine::AudioFilter
{
public:
    using AudioFilter::AudioFilter;

    /** A plug-in on a new FILTER node of the type (not in any chain). */
    static juce::ReferenceCountedObjectPtr<CountingFilter> create (fervaline_engine::Edit& edit, const juce::String& type)
    {
        juce::ValueTree v (fervaline_engine::IDs::FILTER);
        v.setProperty (fervaline_engine::IDs::type, type, nullptr);
        return new CountingFilter ({ edit, v });
    }

    juce::String getName() const override              { return name.isNotEmpty() ? name : getPluginType(); }
    juce::String getPluginType() const override        { return state[fervaline_engine::IDs::type].toString(); }
    juce::String getDescription() override             { return getName(); }
    bool requiresFixedBlockSize() const override       { return false; }
    bool canBeDisabled() const override                { return disableable; }

    void initialiseFilter (const fervaline_engine::NodePrepareInfo&) override     { ++inits; }
    void reinitialiseFilter (const fervaline_engine::NodePrepareInfo&) override   { ++reinits; }
    void deinitialiseFilter() override                                            { ++deinits; }
    void resetFilter() override                                                   { ++resets; }
    void applyToBuffer (const fervaline_engine::NodeRenderContext&) override      {}
    void updateFromMirroredPlugin (AudioFilter&) override                         { ++mirrorUpdates; }
    int getLatencySamples() const override                                        { return latencySamples; }
    void markChanged() override                                                   { ++numChangesMarked; AudioFilter::markChanged(); }

    juce::String name;
    bool disableable = true;
    int inits = 0, reinits = 0, deinits = 0, resets = 0, latencySamples = 0, numChangesMarked = 0;
    std::atomic<int> mirrorUpdates { 0 };
};

//==============================================================================
/** Registers "counting" plug-ins with the manager; each creation can be slowed down, so that
    two threads asking at once overlap inside it. */
struct CountingFilterType  : public fervaline_engine::FilterManager::BuiltInType
{
    CountingFilterType()  : BuiltInType ("counting") {}

    fervaline_engine::AudioFilter::Ptr create (const fervaline_engine::FilterCreationInfo& info) override
    {
        ++numCreated;
        std::this_thread::sleep_for (std::chrono::milliseconds (creationDelayMs.load()));
        return new CountingFilter (info);
    }

    static inline std::atomic<int> numCreated { 0 }, creationDelayMs { 0 };
};

//==============================================================================
/** An Edit test with a fresh plug-in manager that also makes "counting" plug-ins; the manager
    is deleted afterwards, so no test sees another's registrations. */
class PluginTest  : public EditTest
{
protected:
    void SetUp() override
    {
        EditTest::SetUp();
        fervaline_engine::FilterManager::resetForTests();
        manager().addBuiltInType (std::make_unique<CountingFilterType>());
        CountingFilterType::numCreated = 0;
        CountingFilterType::creationDelayMs = 0;
    }

    void TearDown() override
    {
        edit.reset();
        fervaline_engine::FilterManager::resetForTests();
        EditTest::TearDown();
    }

    static fervaline_engine::FilterManager& manager()   { return *fervaline_engine::FilterManager::getInstance(); }

    void openWithMaster (const juce::String& masterFilters)
    {
        edit = openEdit ("<EDIT><MASTERFILTERS>" + masterFilters + "</MASTERFILTERS></EDIT>");
    }

    CountingFilter* masterFilter (int index) const
    {
        return dynamic_cast<CountingFilter*> (edit->getMasterPluginList().getFilters()[index]);
    }

    std::unique_ptr<fervaline_engine::Edit> edit;
};

} // namespace fervaline_test
