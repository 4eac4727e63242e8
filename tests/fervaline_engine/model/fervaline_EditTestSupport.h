#pragma once

#include "support/fervaline_TestSupport.h"
#include "fervaline_engine/model/edit/fervaline_Edit.h"
#include "fervaline_engine/selection/fervaline_SelectableUpdateTimer.h"
#include "fervaline_engine/model/tracks/fervaline_TrackList.h"
#include "fervaline_engine/model/tracks/fervaline_AudioTrack.h"
#include "fervaline_engine/model/tracks/fervaline_FolderTrack.h"
#include "fervaline_engine/model/tracks/fervaline_MarkerTrack.h"
#include "fervaline_engine/model/tracks/fervaline_TempoTrack.h"
#include "fervaline_engine/model/tracks/fervaline_AutomationTrack.h"
#include "fervaline_engine/model/clips/fervaline_Clip.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"

namespace fervaline_test
{

/** Writes Edit XML into the scratch folder and opens an Edit on it. */
class EditTest  : public ScratchAppDataTest
{
protected:
    static constexpr int projectNumber = 0x1234;

    void SetUp() override
    {
        ScratchAppDataTest::SetUp();
        fervaline_engine::SelectableUpdateTimer::getInstance();
    }

    juce::File writeEditFile (const juce::String& text, const juce::String& name = "test.fervalineedit")
    {
        auto f = appDataFolder.getChildFile (name);
        f.replaceWithText (text);
        return f;
    }

    std::unique_ptr<fervaline_engine::Edit> openEdit (const juce::String& xmlText, int project = projectNumber,
                                                      int flags = fervaline_engine::Edit::noPlayback)
    {
        return std::make_unique<fervaline_engine::Edit> (flags, nullptr, 1,
                                                         fervaline_engine::ProjectItemID (77, project),
                                                         writeEditFile (xmlText));
    }

    static std::unique_ptr<fervaline_engine::Edit> openMissing (int project)
    {
        return std::make_unique<fervaline_engine::Edit> (fervaline_engine::Edit::noPlayback, nullptr, 1,
                                                         fervaline_engine::ProjectItemID (77, project),
                                                         juce::File ("/nonexistent/none.fervalineedit"));
    }

    /** The node types of the EDIT children, in order. */
    static juce::StringArray childTypes (const juce::ValueTree& v)
    {
        juce::StringArray s;

        for (auto c : v)
            s.add (c.getType().toString());

        return s;
    }

    template <typename TrackType>
    static juce::Array<TrackType*> tracksOf (const fervaline_engine::Edit& e)
    {
        juce::Array<TrackType*> result;

        for (auto* t : collectAllTracks (e))
            if (auto* tt = dynamic_cast<TrackType*> (t))
                result.add (tt);

        return result;
    }
};

//==============================================================================
/** An EditTest with headless services of its own installed: the settings it writes, the notices
    it shows and the answers it gives are the test's alone. A fixture that keeps Edits or managers
    lets them go in its TearDown before calling this one's. */
class EditServicesTest  : public EditTest
{
protected:
    void SetUp() override
    {
        EditTest::SetUp();
        previousServices = fervaline_engine::ApplicationServices::setInstance (&services);
    }

    void TearDown() override
    {
        fervaline_engine::ApplicationServices::setInstance (previousServices);
        EditTest::TearDown();
    }

    fervaline_engine::HeadlessApplicationServices services;

private:
    fervaline_engine::ApplicationServices* previousServices = nullptr;
};

} // namespace fervaline_test
