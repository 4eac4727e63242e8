#pragma once

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/selection/fervaline_Selectable.h>
#include <fervaline_engine/utilities/fervaline_MenuModel.h>

namespace fervaline_engine { class EditViewState; class MidiClip; }
struct RenderRequest;

//==============================================================================
/**
    The clip panels' render button and the macros' merge: the selected clips rendered through
    the render dialog into one new clip (or one per track), which goes into the Edit as the
    chosen action says. Failures come back as texts for a bubble. Message thread only.
*/
namespace RenderClips
{
    /** The menu's item ids. */
    enum Type
    {
        flattenOrMerge          = 1,    // audio clips only: one new clip replaces them
        mergeOnEachTrack        = 2,    // audio clips on several tracks: a merge per track
        renderIntoTrack         = 3,
        renderMarkedIntoTrack   = 4,
        renderAndReplace        = 5,
        renderMarkedAndReplace  = 6
    };

    /** The menu for the selection: its wording depends on one or several objects, and the
        merge items only appear for audio clips. */
    fervaline_engine::MenuModel createMenu (const fervaline_engine::SelectableList&);

    /** Shows the menu and runs the choice; a failure is shown in a bubble. */
    void showMenu (const fervaline_engine::SelectableList&, fervaline_engine::EditViewState&);

    /** Renders the clips of the list with the options of the type; an error text, empty on
        success and when the user cancelled the render dialog. */
    juce::String render (const fervaline_engine::SelectableList&, fervaline_engine::EditViewState&, int type);

    /** One merge (type 1) per track of the listed clips; the error texts of the tracks that
        failed, one line each ("track name: error"), empty when all succeeded. */
    juce::String mergeClipsOnEachTrack (const fervaline_engine::SelectableList&, fervaline_engine::EditViewState&);

    /** Puts what the finished render of the request made into the view's Edit over the range;
        the new clip, or null. */
    fervaline_engine::Clip::Ptr applyRender (RenderRequest&, fervaline_engine::EditViewState&, juce::Range<double>);

    /** The two error texts (translated). */
    juce::String getRenderProblemText();
    juce::String getTooShortText();
}

/** The MIDI clip panel's menu: a new audio comp clip made from the clip's takes (1), or one
    that replaces the clip (2). */
void showAudioCompClipMenu (fervaline_engine::EditViewState&, fervaline_engine::MidiClip&);
