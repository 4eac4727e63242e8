#include "../fervaline_PluginTestSupport.h"
#include "fervaline_FakePluginInstance.h"
#include "fervaline_engine/plugins/vst/fervaline_PluginInstanceWrapper.h"

namespace fervaline_test
{

namespace fe = fervaline_engine;

class PluginInstanceWrapperTest  : public PluginTest {};

TEST_F (PluginInstanceWrapperTest, TheOfflineSwitchAndChannelsReachALocalInstance)
{
    openWithMaster ({});
    auto owner = CountingFilter::create (*edit, "vst");
    juce::Array<bool> modes;

    fe::PluginInstanceWrapper wrapper (*owner, std::make_unique<FakePluginInstance> (modes));
    ASSERT_TRUE (wrapper.isLoaded());
    EXPECT_EQ (&wrapper.getOwner(), owner.get());
    EXPECT_EQ (wrapper.getTotalNumInputChannels(), 2);
    EXPECT_EQ (wrapper.getTotalNumOutputChannels(), 2);

    wrapper.setNonRealtime (true);
    EXPECT_TRUE (wrapper.getLocalInstance()->isNonRealtime());
    wrapper.setNonRealtime (false);
    EXPECT_FALSE (wrapper.getLocalInstance()->isNonRealtime());
    EXPECT_EQ (modes, juce::Array<bool> ({ true, false }));
}

TEST_F (PluginInstanceWrapperTest, AWrapperWhoseCreationFailedAnswersEmptyAndIgnoresTheSwitch)
{
    openWithMaster ({});
    auto owner = CountingFilter::create (*edit, "vst");

    fe::PluginInstanceWrapper wrapper (*owner, nullptr);
    EXPECT_FALSE (wrapper.isLoaded());
    EXPECT_EQ (wrapper.getLocalInstance(), nullptr);
    EXPECT_EQ (wrapper.getTotalNumInputChannels(), 0);
    EXPECT_EQ (wrapper.getTotalNumOutputChannels(), 0);
    wrapper.setNonRealtime (true);
}

} // namespace fervaline_test
