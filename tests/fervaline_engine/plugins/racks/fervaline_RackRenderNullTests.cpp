/*
 * Renders one track offline three times (plain, wrapped in a rack, and with the rack at half
 * level) and compares the files by subtracting them. The fixture's render fixes the time range, so
 * the files line up, and peakOfDifference turns each pair into one number. The plain render has to
 * come first, because wrapping changes the open Edit in place.
 */
#include "../../model/export/fervaline_RenderTestSupport.h"

#include <fervaline_engine/model/export/fervaline_Renderer.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/plugins/fervaline_RackFilterTypeList.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilter.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

/** Offline renders of a track before and after its plug-ins went into a rack; sox judges
    the difference. */
class RackRenderNullTest  : public RenderTest
{
protected:
    // The range ends at 1.5 s, inside the 2 s clip the test places, so the clip's end is not part
    // of the comparison.
    juce::File render (const juce::String& name)    { return renderTracks (name, { 0.0, 1.5 }); }

    /** The largest absolute sample of a minus b, from sox's own mixer and statistics. */
    static double peakOfDifference (const juce::File& a, const juce::File& b)
    {
        // Mixing with b at volume -1 subtracts it. The explicit volume of 1 for a matters too:
        // without volumes sox scales each mixed input down by their number, which would shrink the
        // difference.
        int exitCode = -1;
        auto text = runProgram ({ "sox", "-m", "-v", "1", a.getFullPathName(), "-v", "-1", b.getFullPathName(),
                                  "-n", "stat" }, exitCode, 30000);
        EXPECT_EQ (exitCode, 0) << text;

        // Starting below any absolute value marks missing statistics: without a matching line the
        // result stays -1, which would pass an upper limit alone.
        double peak = -1.0;

        for (auto& line : juce::StringArray::fromLines (text))
            if (line.startsWith ("Maximum amplitude") || line.startsWith ("Minimum amplitude"))
                peak = juce::jmax (peak, std::abs (line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue()));

        return peak;
    }

    // Needs an open edit with at least one audio track, as the pointer is dereferenced unchecked.
    fe::AudioTrack& track() const   { return *collectAudioTracks (*edit).getFirst(); }
};

TEST_F (RackRenderNullTest, AWrapperRackAroundAnEqAndACompressorSoundsAsTheTwoUnwrapped)
{
    const auto source = makeSource ("tone.wav", { "-r", "44100", "-c", "2", "-b", "24" },
                                    { "synth", "2", "sine", "300", "vol", "0.7" });
    openEditWith ("<TRACK mediaId=\"1234/1\">" + waveClip (source, 0.0, 2.0)
                  + "<FILTER type=\"4bandEq\" midGain1=\"9\" midFreq1=\"300\" loGain=\"-6\"/>"
                  + "<FILTER type=\"compressor\" threshold=\"0.2\" ratio=\"0.25\" attack=\"5\" release=\"50\"/>"
                  + "</TRACK>");

    auto plain = render ("plain.wav");

    fe::SelectionManager selection;
    auto filters = track().getPluginList().getFilters();
    ASSERT_EQ (filters.size(), 2);
    selection.select (filters[0], false);
    // Passing true adds to the selection where false starts a new one, so both plug-ins are
    // wrapped together.
    selection.select (filters[1], true);
    edit->wrapSelectedFiltersInRack (selection);

    // One plug-in left on the track and two in the rack type show that the pair moved and was not
    // copied beside the rack.
    ASSERT_EQ (track().getPluginList().size(), 1);
    auto* rackPlugin = dynamic_cast<fe::RackFilter*> (track().getPluginList().getFilters()[0]);
    ASSERT_NE (rackPlugin, nullptr);
    ASSERT_EQ (rackPlugin->getRackType()->getFilters().size(), 2);

    auto wrapped = render ("wrapped.wav");
    const double nullPeak = peakOfDifference (plain, wrapped);
    EXPECT_GE (nullPeak, 0.0);
    // The limit is -90 dB as a plain amplitude, about 0.00003; the check before it rejects the -1
    // of a comparison without statistics.
    EXPECT_LT (nullPeak, std::pow (10.0, -90.0 / 20.0));

    // Control: the compressor really works (the plain render is not the source), and a rack
    // heard at half its level does not null.
    EXPECT_GT (peakOfDifference (plain, project->getDirectory().getChildFile ("tone.wav")), 0.01);
    rackPlugin->wetGain->applyNewValue (0.5f, false);
    EXPECT_GT (peakOfDifference (plain, render ("half.wav")), 0.01);
}

} // namespace fervaline_test
