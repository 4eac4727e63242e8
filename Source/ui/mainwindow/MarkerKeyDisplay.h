#pragma once

#include <fervaline_engine/utilities/fervaline_CountdownTimer.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace fervaline_engine
{
    class EditViewState;
}

//==============================================================================
/**
    The strip's marker keys: digits typed anywhere in the window make a marker number (three
    digits at most, gone two seconds after the last), shown green when the Edit has that marker
    and red when not; Return hands it to the Edit's marker manager, which jumps there.

    Works only while its window shows an Edit tab with an Edit; takes no clicks. Owned by its
    MainWindowContent, which hands it the keys nothing else used. Message thread only.
*/
class MarkerKeyDisplay  : public juce::Component,
                          private fervaline_engine::CountdownTimer
{
public:
    MarkerKeyDisplay();
    ~MarkerKeyDisplay() override;

    /** Which Edit view the keys act on; the window's current Edit tab's by default. */
    void setViewSource (std::function<fervaline_engine::EditViewState*()>);

    /** True when the key was used (digits and Return; Space and bare number-pad keys are let
        through and keep the number, any other key clears it). */
    bool handleKeyPress (const juce::KeyPress&);

    /** The number typed so far, -1 when none. */
    int getTypedNumber() const noexcept         { return typedNumber; }

    static constexpr int expiryMs = 2000;

    void paint (juce::Graphics&) override;

private:
    std::function<fervaline_engine::EditViewState*()> viewSource;
    int typedNumber = -1;

    fervaline_engine::EditViewState* getView() const;
    void clearNumber();
    void countdownEnded() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkerKeyDisplay)
};
