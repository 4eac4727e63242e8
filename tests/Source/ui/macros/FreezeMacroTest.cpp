#include "fervaline_engine/model/tracks/fervaline_FreezeTestSupport.h"

#include "ui/macros/MacrosManager.h"
#include "ui/mainwindow/WindowManager.h"

#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackOutput.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

//==============================================================================
/** The macro that freezes the Edit, run by a script on the window manager's current Edit, over
    tracks that really render. */
class FreezeMacroTest  : public FreezeTest
{
protected:
    void TearDown() override
    {
        windows = nullptr;
        FreezeTest::TearDown();
    }

    void runScript (const juce::String& script)
    {
        auto result = macros->runScript (script);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    std::unique_ptr<WindowManager> windows;
    juce::SharedResourcePointer<MacrosManager> macros;
};

// Every track is frozen but one that another track feeds (and one that feeds another, which the
// track itself refuses); a later run unfreezes a track that has come to be fed since, and
// freezes the one that is fed no more.
TEST_F (FreezeMacroTest, TracksFedByNoOtherFreezeAndTheRestUnfreeze)
{
    const auto tone = makeTone ("tone.wav", 0.4, 441, 0.4f);
    const auto clip = waveClip (tone, 0.0, 0.4) + "<FILTER type=\"4bandEq\"/><FILTER type=\"volume\"/>";
    openEditWith (trackXml (1, clip, "track 2") + trackXml (2, "<FILTER type=\"volume\"/>") + trackXml (3, clip));
    ASSERT_TRUE (track (2)->isFedByOtherTrack());
    ASSERT_FALSE (track (3)->isFedByOtherTrack());

    // Control: without a current Edit the script reaches nothing.
    runScript ("Fervaline.freezeAllTracksWithoutInputs();");
    EXPECT_FALSE (track (1)->isFrozen (fe::Track::anyFreeze));

    windows = std::make_unique<WindowManager> ([] {});
    windows->setCurrentEdit (edit.get());
    runScript ("Fervaline.freezeAllTracksWithoutInputs();");
    EXPECT_FALSE (track (1)->isFrozen (fe::Track::anyFreeze));
    EXPECT_EQ (bubbles(), juce::StringArray ("Tracks which output to another track can't themselves be frozen; instead, you should freeze the track they input into."));
    EXPECT_FALSE (track (2)->isFrozen (fe::Track::anyFreeze));
    EXPECT_TRUE (track (3)->isFrozen (fe::Track::groupFreeze));

    track (1)->getOutput().setOutputToTrack (track (3));
    ASSERT_TRUE (track (3)->isFedByOtherTrack());
    ASSERT_FALSE (track (2)->isFedByOtherTrack());
    runScript ("Fervaline.freezeAllTracksWithoutInputs();");
    EXPECT_FALSE (track (1)->isFrozen (fe::Track::anyFreeze));
    EXPECT_TRUE (track (2)->isFrozen (fe::Track::groupFreeze));
    EXPECT_FALSE (track (3)->isFrozen (fe::Track::anyFreeze));
    windows->setCurrentEdit (nullptr);
}

} // namespace fervaline_test
