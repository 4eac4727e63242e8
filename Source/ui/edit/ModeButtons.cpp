/*
 * Shows eight on/off modes as buttons and keeps their highlights in step with the real flags,
 * which live in the EditViewState, the Edit and the MidiLearn object. The buttons hold no state of
 * their own: a click flips the flag, and the highlight is then read back through isFlagOn. A timer
 * repeats that reading four times a second, which picks up changes made elsewhere, such as from a
 * menu or a control surface. The ButtonType order drives the refresh loop, so it ties the enum to
 * getButton and isFlagOn.
 */
#include "ModeButtons.h"
#include "TransportComponent.h"
#include "ui/MidiLearnButton.h"

#include <fervaline_engine/model/automation/fervaline_MidiLearn.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>

using Action = fervaline_engine::CustomControlSurface::ActionID;

namespace
{
    bool isMidiLearnActive()
    {
        // A missing MidiLearn object counts as learning being off.
        auto* learn = fervaline_engine::MidiLearn::getInstance();
        return learn != nullptr && learn->isActive();
    }
}

//==============================================================================
ModeButtons::ModeButtons (fervaline_engine::EditViewState& vs, fervaline_engine::TransportControl& tc, ButtonCreator creator)
    : viewState (vs), transport (tc)
{
    // An empty creator selects the plain buttons. A creator passed in has to return a button for
    // every type, as each result is used without a null check.
    if (! creator)
        creator = createDefaultModeButton;

    loop = creator (loopButton, TRANS ("Loop"),
                    TRANS ("Toggle looping of playback") + " %%turn looping on/off%%$looptogglebutton", Action::toggleLoop);
    punch = creator (punchButton, TRANS ("Punch"),
                     TRANS ("Toggles recording punch in/out based on mark-in/mark-out positions")
                       + " %%turn punch-in on/off%%$punchtogglebutton", Action::togglePunch);
    autoLock = creator (autoLockButton, TRANS ("Auto Lock"),
                        TRANS ("Locks automation curves to clips") + "%%turn lock automation to clip on/off%%$autolock",
                        Action::none);
    snap = creator (snapButton, TRANS ("Snap"),
                    TRANS ("Turns snapping on/off when dragging clips") + " %%turn snapping on/off%%$snaptogglebutton",
                    Action::toggleSnap);
    click = creator (clickButton, TRANS ("Click"), TRANS ("Enables the metronome click"), Action::toggleClick);
    scroll = creator (scrollButton, TRANS ("Scroll"),
                      TRANS ("Whether the display should continuously scroll when playing") + "$scrolltogglebutton",
                      Action::toggleScroll);
    mtc = creator (mtcButton, TRANS ("MTC"), TRANS ("Chase Incoming MTC On/Off") + "$extmtc$", Action::toggleSlave);
    midiLearn = creator (midiLearnButton, TRANS ("MIDI Learn"),
                         TRANS ("Turns MIDI learn mode on/off to automatically assign parameters to MIDI controls") + "$midilearn",
                         Action::none);

    for (auto* b : { loop.get(), punch.get(), autoLock.get(), snap.get(), click.get(), scroll.get(), mtc.get(), midiLearn.get() })
    {
        addAndMakeVisible (b);
        b->addListener (this);
    }

    // Started last, once every button that the callback touches exists.
    startTimer (250);
}

ModeButtons::~ModeButtons()
{
    // The buttons go in the reverse order of their making, MIDI learn first.
    midiLearn.reset(); mtc.reset(); scroll.reset(); click.reset();
    snap.reset(); autoLock.reset(); punch.reset(); loop.reset();
}

std::unique_ptr<StandardButton> ModeButtons::createDefaultModeButton (ButtonType, const juce::String& name,
                                                                      const juce::String& tooltip, Action action)
{
    // Modes without a control surface action get an ordinary button; the others get one that MIDI
    // learn can assign to their action.
    if (action == Action::none)
        return std::make_unique<StandardButton> (name, nullptr, StandardButton::plainButton, tooltip, 0.4f);

    auto b = std::make_unique<MidiLearnButton> (name, nullptr, StandardButton::plainButton, tooltip, 0.4f);
    b->setSingleAssignment (action);
    return b;
}

StandardButton& ModeButtons::getButton (ButtonType type) const noexcept
{
    switch (type)
    {
        case loopButton:        return *loop;
        case punchButton:       return *punch;
        case autoLockButton:    return *autoLock;
        case snapButton:        return *snap;
        case clickButton:       return *click;
        case scrollButton:      return *scroll;
        case mtcButton:         return *mtc;
        // Shares its case with the default, so the function returns a button for any value.
        case midiLearnButton:
        default:                return *midiLearn;
    }
}

bool ModeButtons::isFlagOn (ButtonType type) const
{
    // Loop, snap and scroll belong to the view state; punch, automation lock, click and timecode
    // belong to the Edit.
    auto& edit = viewState.edit;

    switch (type)
    {
        case loopButton:        return viewState.loopPlayback.get();
        case punchButton:       return edit.recordPunchInOut.get();
        case autoLockButton:    return edit.automationLocked.get();
        case snapButton:        return viewState.snapToTimecode.get();
        case clickButton:       return edit.clickActive.get();
        case scrollButton:      return viewState.scrollWhenPlaying.get();
        case mtcButton:         return edit.midiTimecodeEnabled.get();
        case midiLearnButton:
        default:                return isMidiLearnActive();
    }
}

//==============================================================================
void ModeButtons::timerCallback()
{
    updateButtons();
}

void ModeButtons::updateButtons()
{
    // Walks the enum from its first type to its last, so a new type has to lie between these two
    // and be known to both switches.
    for (int type = loopButton; type <= midiLearnButton; ++type)
        getButton ((ButtonType) type).setHighlighted (isFlagOn ((ButtonType) type));

    // Called after each refresh, timer ticks included, so whatever it does runs about four times a
    // second.
    buttonsUpdated();
}

void ModeButtons::stopIfRecording()
{
    // Only a running recording is stopped; plain playback carries on when loop or punch is
    // switched.
    if (transport.isRecording())
        transport.stop ({ .canSendMMCStop = true });
}

void ModeButtons::buttonClicked (juce::Button* b)
{
    auto& edit = viewState.edit;

    // While MIDI learn is on, a click on an assignable button must not also flip its mode. The two
    // exceptions are the buttons made with no action, and the MIDI learn button has to keep
    // working so that the mode can be left again.
    if (isMidiLearnActive() && b != autoLock.get() && b != midiLearn.get())
        return;

    if (b == loop.get())
    {
        // Recording stops before the flag flips, so the loop setting does not change in the middle
        // of a take. Punch below keeps the same order.
        stopIfRecording();
        viewState.setLoopPlayback (! viewState.loopPlayback.get());
        // Read back from the flag instead of assuming that the change was taken.
        loop->setHighlighted (isFlagOn (loopButton));
        buttonsUpdated();
    }
    else if (b == punch.get())
    {
        stopIfRecording();
        edit.recordPunchInOut = ! edit.recordPunchInOut.get();
        punch->setHighlighted (isFlagOn (punchButton));
        buttonsUpdated();
    }
    else if (b == autoLock.get())
    {
        edit.automationLocked = ! edit.automationLocked.get();
        autoLock->setHighlighted (isFlagOn (autoLockButton));
        buttonsUpdated();
    }
    else if (b == snap.get())
    {
        viewState.setSnapToTimecode (! viewState.snapToTimecode.get());
        snap->setHighlighted (isFlagOn (snapButton));
        buttonsUpdated();
    }
    else if (b == click.get())
    {
        edit.clickActive = ! edit.clickActive.get();
        updateButtons();
    }
    else if (b == scroll.get())
    {
        viewState.setScrollWhenPlaying (! viewState.scrollWhenPlaying.get());
        updateButtons();
    }
    else if (b == mtc.get())
    {
        // Nothing is refreshed here; the highlight follows at the next timer tick, within about
        // 250 ms.
        edit.setMidiTimecodeEnabled (! edit.midiTimecodeEnabled.get());
    }
    else if (b == midiLearn.get())
    {
        if (auto* learn = fervaline_engine::MidiLearn::getInstance())
            learn->setActive (! learn->isActive());

        // Runs even when there is no MidiLearn object, in which case the highlight shows off.
        updateButtons();
    }
}

//==============================================================================
void ModeButtons::resized()
{
    struct Cell { StandardButton* button; int column, row; };

    // Two columns, starting at grid columns 0 and 4, and four rows, 5 to 8. The pairs follow the
    // layout, not the ButtonType order.
    const Cell cells[] = { { loop.get(), 0, 5 }, { click.get(), 4, 5 }, { autoLock.get(), 0, 6 }, { punch.get(), 4, 6 },
                           { snap.get(), 0, 7 }, { scroll.get(), 4, 7 }, { midiLearn.get(), 0, 8 }, { mtc.get(), 4, 8 } };

    // The panel's shared grid function does the placing, so the buttons line up with whatever else
    // uses that grid.
    for (auto& c : cells)
        c.button->setBounds (TransportComponent::getTransportGridCell (*this, c.column, c.row, 4, 1, 13, 4, 0, 0));
}
