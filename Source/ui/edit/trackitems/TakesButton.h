#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <fervaline_engine/utilities/fervaline_MenuModel.h>

namespace fervaline_engine { class Clip; class EditViewState; }

class StripComponent;

//==============================================================================
/**
    The 14 x 14 plus-in-a-box button on the strip of a clip with takes. Its menu picks a take,
    deletes the unused ones, shows or hides the take lanes, unpacks the takes to new tracks,
    flattens, copies or pastes a wave clip's comp ("AUDIOCOMP" on the program's clipboard) and,
    for a MIDI clip, renders the takes into a new audio comp clip.

    Owned by its strip while the clip has takes. Message thread only.
*/
class TakesButton  : public juce::Button
{
public:
    explicit TakesButton (StripComponent&);
    ~TakesButton() override;

    /** Menu ids beyond the takes (which are 1 .. number of takes). */
    enum MenuId
    {
        showTakesId             = 10000,
        unpackId                = 10001,
        flattenId               = 10002,
        createAudioCompId       = 10004,
        replaceWithAudioCompId  = 10005,
        deleteUnusedTakesId     = 10006,
        copyCompId              = 10007,
        pasteCompId             = 10008
    };

    /** The menu as the clip stands now. */
    static fervaline_engine::MenuModel createMenu (fervaline_engine::Clip&);

    /** Carries out a menu answer for the clip, with the view of its strip. */
    static void performMenuItem (int result, fervaline_engine::Clip&, fervaline_engine::EditViewState&, StripComponent*);

    /** Puts the clip's current comp on the program's clipboard; false when there is none. */
    static bool copyCompToClipboard (fervaline_engine::Clip&);

    /** Pastes the clipboard's comp into a wave clip; shows a warning and returns false when the
        clipboard holds no usable comp. */
    static bool pasteCompFromClipboard (fervaline_engine::Clip&);

    //==============================================================================
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
    void clicked() override;

private:
    StripComponent& strip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TakesButton)
};
