#pragma once

#include "ui/StandardButton.h"

#include <fervaline_engine/control_surfaces/fervaline_CustomControlSurface.h>

#include <functional>
#include <memory>

namespace fervaline_engine
{
    class EditViewState;
    class TransportControl;
}

//==============================================================================
/**
    The mode toggles of the transport: loop, punch, auto lock, snap, click, scroll, MTC and
    MIDI learn. A click flips the flag behind the button (the view state's or the Edit's, or MIDI
    learn); the buttons are lit from those flags, polled four times a second. While MIDI learn is
    on, clicks on the learnable buttons are left to the learn overlays.

    The buttons come from a creator, so that the bar's form can make its icon buttons; laid out
    on the transport panel's grid. Message thread only.
*/
class ModeButtons  : public juce::Component,
                     private juce::Timer,
                     private juce::Button::Listener
{
public:
    enum ButtonType
    {
        loopButton = 0,
        punchButton,
        autoLockButton,
        snapButton,
        clickButton,
        scrollButton,
        mtcButton,
        midiLearnButton
    };

    /** Makes a button for (type, translated name, tooltip, learn action; none for no learning). */
    using ButtonCreator = std::function<std::unique_ptr<StandardButton> (ButtonType, const juce::String& name,
                                                                         const juce::String& tooltip,
                                                                         fervaline_engine::CustomControlSurface::ActionID)>;

    /** An empty creator stands for createDefaultModeButton. */
    ModeButtons (fervaline_engine::EditViewState&, fervaline_engine::TransportControl&, ButtonCreator);
    ~ModeButtons() override;

    /** A text button in the plain style: a learn button unless the action is none. */
    static std::unique_ptr<StandardButton> createDefaultModeButton (ButtonType, const juce::String& name,
                                                                    const juce::String& tooltip,
                                                                    fervaline_engine::CustomControlSurface::ActionID);

    StandardButton& getButton (ButtonType) const noexcept;

    /** Whether the flag behind the button is on now. */
    bool isFlagOn (ButtonType) const;

    /** The poll: lights each button from its flag. */
    void updateButtons();

    void resized() override;

protected:
    /** After each poll; the bar's form recolours its buttons here. */
    virtual void buttonsUpdated() {}

    fervaline_engine::EditViewState& viewState;
    fervaline_engine::TransportControl& transport;
    std::unique_ptr<StandardButton> loop, punch, autoLock, snap, click, scroll, mtc, midiLearn;

private:
    void timerCallback() override;
    void buttonClicked (juce::Button*) override;
    void stopIfRecording();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeButtons)
};
