#include "fervaline_ControlSurfaceTestSupport.h"
#include "fervaline_engine/plugins/fervaline_AudioFilterComponent.h"

using namespace fervaline_engine;

namespace fervaline_test
{

namespace
{
    /** A block on screen, as the engine sees it: it counts the engine's requests. */
    struct CountingBlock  : AudioFilterComponent
    {
        using AudioFilterComponent::AudioFilterComponent;
        void updateColour() override    { ++updates; }
        int updates = 0;
    };

    /** A recording surface whose display shows plug-in parameters, or not. */
    struct ParameterSurface  : RecordingControlSurface
    {
        ParameterSurface (ExternalControllerManager& m, bool shows)
            : RecordingControlSurface (m, "Parameters"), showsPlugins (shows) {}

        bool showingPluginParams() override     { return showsPlugins; }
        const bool showsPlugins;
    };
}

class PluginBlockColourTest  : public ControlSurfaceTest {};

//==============================================================================
// A surface that shows plug-in parameters colours the block of the plug-in it shows: when the
// selection moves from one plug-in to another, both blocks take their colours again. A surface
// that shows none asks nothing of them.
TEST_F (PluginBlockColourTest, ASurfaceShowingAnotherPluginRecoloursTheBlocksOfBoth)
{
    for (bool showsPlugins : { true, false })
    {
        SCOPED_TRACE (showsPlugins);
        openSurfaceEdit (SurfaceTestEdit().withTracks (2).toXml());
        auto* first = audioTrack (0)->getVolumeAndPanFilter();
        auto* second = audioTrack (1)->getVolumeAndPanFilter();
        ASSERT_NE (first, nullptr);
        ASSERT_NE (second, nullptr);

        auto* controller = manager->addController (std::make_unique<ParameterSurface> (*manager, showsPlugins));
        controller->setEnabled (true);

        selection->selectOnly (first);
        ASSERT_TRUE (pumpUntil ([&] { return controller->getParamSource() == first; }));

        CountingBlock firstBlock (first), secondBlock (second);
        selection->selectOnly (second);
        ASSERT_TRUE (pumpUntil ([&] { return controller->getParamSource() == second; }));

        EXPECT_EQ (firstBlock.updates > 0, showsPlugins);
        EXPECT_EQ (secondBlock.updates > 0, showsPlugins);
        manager->deleteController (controller);
    }
}

// An Edit's refresh of its blocks reaches the blocks of its own plug-ins
// and no block of another Edit's.
TEST_F (PluginBlockColourTest, AnEditsRefreshRecoloursTheBlocksOfItsOwnPlugins)
{
    openSurfaceEdit (SurfaceTestEdit().withTracks (1).toXml());
    auto other = openEdit (SurfaceTestEdit().withTracks (1).toXml(), projectNumber, Edit::noPlayback);
    auto* own = collectAudioTracks (*edit)[0]->getVolumeAndPanFilter();
    auto* foreign = collectAudioTracks (*other)[0]->getVolumeAndPanFilter();
    ASSERT_NE (own, nullptr);
    ASSERT_NE (foreign, nullptr);

    CountingBlock ownBlock (own), foreignBlock (foreign);
    edit->updateFilterComponentColours();
    EXPECT_EQ (ownBlock.updates, 1);
    EXPECT_EQ (foreignBlock.updates, 0);
}

} // namespace fervaline_test
