#pragma once

#include "../edit/fervaline_EditFileTestFixture.h"
#include "fervaline_StandInRenderJob.h"

#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>

namespace fervaline_test
{

//==============================================================================
/** An Edit of one audio track in a listed project, with a 4 s stereo tone as a project item. */
class AudioClips  : public EditFileTest
{
protected:
    void SetUp() override
    {
        EditFileTest::SetUp();
        project = makeListedProject ("Clips");
        tone = project->getDirectory().getChildFile ("tone.wav");
        ASSERT_TRUE (runSox ({ "-n", "-r", "44100", "-c", "2", "-b", "16", tone.getFullPathName(), "synth", "4", "sine", "440" }));
        toneItem = project->createNewItem (tone, "wave", "tone", {}, 5, false);
        ASSERT_NE (toneItem, nullptr);
    }

    void TearDown() override
    {
        edit = nullptr;
        toneItem = nullptr;
        project = nullptr;
        EditFileTest::TearDown();
    }

    /** Opens an Edit whose audio track holds the clips; "$tone" stands for the tone's item id. */
    void openWith (const juce::String& clips)
    {
        edit = nullptr;
        editFile = project->getDirectory().getChildFile ("song.fervalineedit");
        editFile.replaceWithText ("<EDIT><TRACK mediaId=\"1/1\">" + clips.replace ("$tone", toneItem->getID().toString())
                                  + "</TRACK></EDIT>");
        edit = std::make_unique<fervaline_engine::Edit> (fervaline_engine::Edit::noPlayback, nullptr, 1,
                                                        fervaline_engine::ProjectItemID (77, project->getProjectId()), editFile);
        track = collectAudioTracks (*edit)[0];
    }

    /** One clip of the tone at 0, 4 s long unless the attributes give a length. */
    fervaline_engine::AudioClipBase* openOne (const juce::String& attributes = {}, const juce::String& children = {})
    {
        auto length = attributes.contains ("length=") ? juce::String() : juce::String ("length=\"4\" ");
        openWith ("<CLIP type=\"wave\" name=\"c\" start=\"0\" " + length + "source=\"$tone\" " + attributes + ">"
                  + children + "</CLIP>");
        return clip ("c");
    }

    static void expectNear (const juce::Array<double>& actual, const juce::Array<double>& expected)
    {
        ASSERT_EQ (actual.size(), expected.size());

        for (int i = 0; i < actual.size(); ++i)
            EXPECT_NEAR (actual[i], expected[i], 1.0e-9) << "at " << i;
    }

    fervaline_engine::AudioClipBase* clip (const juce::String& name) const
    {
        for (auto* c : track->getClips())
            if (c->getName() == name)
                return dynamic_cast<fervaline_engine::AudioClipBase*> (c);

        return nullptr;
    }

    /** The attribute of a named clip in the saved file, as xmllint reads it. */
    juce::String savedAttribute (const juce::String& clipName, const juce::String& attribute) const
    {
        int exitCode = -1;
        auto text = runProgram ({ "xmllint", "--xpath", "string(//CLIP[@name='" + clipName + "']/@" + attribute + ")",
                                  editFile.getFullPathName() }, exitCode);
        return exitCode == 0 ? text.trim() : "exit " + juce::String (exitCode);
    }

    juce::UndoManager& undo()     { return edit->getUndoManager(); }

    fervaline_engine::Project::Ptr project;
    juce::File tone, editFile;
    fervaline_engine::ProjectItem::Ptr toneItem;
    std::unique_ptr<fervaline_engine::Edit> edit;
    fervaline_engine::AudioTrack* track = nullptr;
};

//==============================================================================
/** A wave clip that plays a render of its source, made by stand-in jobs the test finishes. */
class RenderingClip  : public fervaline_engine::WaveAudioClip
{
public:
    RenderingClip (const juce::ValueTree& v, fervaline_engine::ClipTrack& t, fervaline_engine::ProjectItemID id, juce::int64 h)
        : WaveAudioClip (v, t, id), hash (h) {}

    bool needsRender() const override       { return true; }
    juce::int64 getHash() const override    { return hash; }

    fervaline_engine::SourceRenderJob::Ptr getRenderJob (const fervaline_engine::AudioFile& f) override
    {
        jobs.add (new StandInRenderJob (f));
        return jobs.getLast().get();
    }

    juce::int64 hash;
    juce::ReferenceCountedArray<StandInRenderJob> jobs;
};

} // namespace fervaline_test
