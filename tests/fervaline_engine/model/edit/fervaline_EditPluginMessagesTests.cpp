#include "../../plugins/fervaline_PluginTestSupport.h"
#include "fervaline_engine/plugins/fervaline_AudioFilterList.h"
#include "fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h"
#include "fervaline_engine/model/automation/fervaline_AutomatableParameter.h"

#include <support/fervaline_TimerThreadHold.h>

using namespace fervaline_engine;

namespace fervaline_test
{

/** A counting plug-in that also counts its full initialisations and can be missing. */
class PluginMessagesFilter  : public CountingFilter
{
public:
    using CountingFilter::CountingFilter;

    void initialiseFully() override             { ++fullInitialisations; }
    bool isMissing() const override             { return missing; }

    int fullInitialisations = 0;
    bool missing = false;
};

struct PluginMessagesFilterType  : public FilterManager::BuiltInType
{
    PluginMessagesFilterType()  : BuiltInType ("messages") {}

    AudioFilter::Ptr create (const FilterCreationInfo& info) override   { return new PluginMessagesFilter (info); }
};

class PluginMessagesTest  : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        manager().addBuiltInType (std::make_unique<PluginMessagesFilterType>());
        edit = openEdit ("<EDIT><TRACK mediaId=\"1234/a\"><FILTER type=\"messages\"/></TRACK>"
                         "<MASTERFILTERS><FILTER type=\"messages\"/><FILTER type=\"messages\"/></MASTERFILTERS></EDIT>");
        ASSERT_TRUE (pumpUntil ([this] { return edit->hasMessageThreadLoadFinished(); }, 2000));

        for (auto* f : edit->getAllFilters (false))
            if (auto* m = dynamic_cast<PluginMessagesFilter*> (f))
                plugins.add (m);

        ASSERT_EQ (plugins.size(), 3);
    }

    void TearDown() override
    {
        plugins.clear();
        PluginTest::TearDown();
    }

    juce::Array<PluginMessagesFilter*> plugins;
};

TEST_F (PluginMessagesTest, PreparingToPlayInitialisesEveryPluginFullyOnce)
{
    EXPECT_FALSE (edit->areFiltersPreparedToPlay());
    edit->prepareFiltersToPlay();
    EXPECT_TRUE (edit->areFiltersPreparedToPlay());

    for (auto* p : plugins)
        EXPECT_EQ (p->fullInitialisations, 1);
}

TEST_F (PluginMessagesTest, StartAndStopLetEveryParameterWriteAnewIncludingTheMasterVolume)
{
    auto* volume = edit->getMasterVolumeFilter()->getVolumeParameter();
    auto* pan = edit->getMasterVolumeFilter()->getPanParameter();
    volume->isRecording = pan->isRecording = true;

    edit->sendStartStopMessageToFilters();
    EXPECT_FALSE (volume->isRecording);
    EXPECT_FALSE (pan->isRecording);
}

TEST_F (PluginMessagesTest, APluginThatFailedToLoadCountsAsMissing)
{
    EXPECT_FALSE (edit->areAnyPluginsMissing());

    for (auto* p : plugins)
    {
        p->missing = true;
        EXPECT_TRUE (edit->areAnyPluginsMissing());
        p->missing = false;
    }
}

TEST_F (PluginMessagesTest, TenChangesGiveOneMirrorUpdateHalfASecondAfterTheLast)
{
    auto* changed = plugins[1];

    for (int i = 0; i < 9; ++i)
    {
        edit->pluginChanged (*changed);
        pumpFor (30);   // the spacing under test: a fixed wait
    }

    // The last change comes at the worst moment for the countdown: right after a slow callback,
    // which the toolkit's timer thread would take off it.
    keepTheTimerThreadWaiting();
    auto lastChange = juce::Time::getMillisecondCounterHiRes();
    edit->pluginChanged (*changed);

    // Every plug-in (tracks', master list's) hears once, 500 ms after the last change: counted
    // from the first one it would come some 30 ms after the last.
    ASSERT_TRUE (pumpUntil ([this] { return plugins.getLast()->mirrorUpdates > 0; }, 2000));
    auto waited = juce::Time::getMillisecondCounterHiRes() - lastChange;
    EXPECT_GE (waited, 500.0);
    EXPECT_LT (waited, 1500.0);

    pumpFor (700);      // fixed: past another timer interval, no second update may come

    for (auto* p : plugins)
        EXPECT_EQ (p->mirrorUpdates.load(), 1);
}

} // namespace fervaline_test

namespace fervaline_test
{

TEST_F (PluginMessagesTest, APluginIsFoundByItsNodeAmongTracksMasterAndTheMasterVolume)
{
    for (auto* p : plugins)
        EXPECT_EQ (edit->findPluginForState (p->state).get(), p);

    auto* volume = edit->getMasterVolumeFilter();
    ASSERT_NE (volume, nullptr);
    EXPECT_EQ (edit->findPluginForState (volume->state).get(), volume);

    // A node of the same kind that no plug-in views, and an invalid node, find nothing.
    EXPECT_EQ (edit->findPluginForState (plugins.getFirst()->state.createCopy()), nullptr);
    EXPECT_EQ (edit->findPluginForState ({}), nullptr);
}

} // namespace fervaline_test
