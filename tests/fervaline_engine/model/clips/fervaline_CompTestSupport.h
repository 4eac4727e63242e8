#pragma once

#include "fervaline_WaveClipTestSupport.h"

#include <fervaline_engine/model/clips/fervaline_WaveCompManager.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>

namespace fervaline_test
{

//==============================================================================
/** Wave clips with two sox-made takes (A: 10 s of 440 Hz, B: 10 s of 1 kHz, named like
    recorded takes) and, when asked, a comp after them that is the current take. */
class WaveCompTest  : public WaveClipTest
{
protected:
    void SetUp() override
    {
        WaveClipTest::SetUp();
        takeA = makeItem ("voc_take_1", { "synth", "10", "sine", "440", "vol", "0.5" });
        takeB = makeItem ("voc_take_2", { "synth", "10", "sine", "1000", "vol", "0.5" });
    }

    void TearDown() override
    {
        // Comp jobs run on the background pool: let them finish before the Edit and its files go.
        EXPECT_TRUE (pumpUntil ([] { return fervaline_engine::BackgroundJobManager::getInstance()->getPool().getNumJobs() == 0; }, 60000));
        deliverPendingMessages();
        takeA = takeB = nullptr;
        WaveClipTest::TearDown();
        fervaline_engine::BackgroundJobManager::resetForTests();
    }

    /** The ID the comp of openComp has. */
    fervaline_engine::ProjectItemID compID() const  { return fervaline_engine::ProjectItemID (999, project->getProjectId()); }

    /** A clip over both takes; with sections ("take:end" pairs) a comp of them is current. */
    fervaline_engine::WaveAudioClip* openComp (const juce::String& sections, const juce::String& attributes = {},
                                                const juce::String& clipsBefore = {})
    {
        juce::String comp, source = takeA->getID().toString();

        if (sections.isNotEmpty())
        {
            comp << "<TAKE mediaId=\"" << compID().toString() << "\" isComp=\"1\">";

            for (auto& s : juce::StringArray::fromTokens (sections, " ", {}))
                comp << "<COMPSECTION takeIndex=\"" << s.upToFirstOccurrenceOf (":", false, false)
                     << "\" endTime=\"" << s.fromFirstOccurrenceOf (":", false, false) << "\"/>";

            comp << "</TAKE>";
            source = compID().toString();
        }

        auto clip = "<CLIP type=\"wave\" name=\"voc\" source=\"" + source + "\" start=\"20\" length=\"10\" " + attributes + ">"
                    + "<TAKES>" + take (takeA) + take (takeB) + comp + "</TAKES></CLIP>";
        auto* c = open ("<TRACK mediaId=\"1/1\">" + clipsBefore + clip + "</TRACK>");

        if (! clipsBefore.isEmpty() && track != nullptr)
            c = dynamic_cast<fervaline_engine::WaveAudioClip*> (track->getClips().getLast());

        return c;
    }

    /** "take:end" of each section of a TAKE, in tree order. */
    static juce::String describe (const juce::ValueTree& take)
    {
        juce::StringArray s;

        for (auto section : take)
            s.add (section[fervaline_engine::IDs::takeIndex].toString() + ":"
                   + juce::String ((double) section[fervaline_engine::IDs::endTime], 3).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."));

        return s.joinIntoString (" ");
    }

    fervaline_engine::ProjectItem::Ptr takeA, takeB;
};

} // namespace fervaline_test
