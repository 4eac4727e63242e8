#pragma once

#include "ui/MidiLearnButton.h"
#include "ui/MidiLearnOverlay.h"
#include "ui/plugins/StandardFilterDrawComponent.h"

#include <fervaline_engine/model/automation/fervaline_MidiLearn.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine { class ParameterChangeHandler; }

//==============================================================================
/**
    The dimmed panel the edit window lays over its view while MIDI learn is on: on-screen
    controls for what a custom MIDI control surface can do (markers, mark-in and -out, bank and
    channel moves, scrolling, zooming, selection, jog, nudge, abort), each bound to its action.
    Clicking one and then moving a hardware control assigns it. The status line says what waits
    to be assigned and flashes when an assignment is made or removed; Hide lets clicks through to
    the view below.

    Owned by the edit window while it learns. Message thread only.
*/
class MidiLearnTransport  : public juce::Component,
                            private juce::Button::Listener
{
public:
    explicit MidiLearnTransport (fervaline_engine::ParameterChangeHandler&);
    ~MidiLearnTransport() override;

    class HideButton;
    class StatusComp;
    class MidiLearnComp;
    class MarkInOutComp;
    class JogComp;
    class SelectedFilter;

    HideButton& getHideButton() noexcept                { return *hideButton; }
    StatusComp& getStatus() noexcept                    { return *status; }
    juce::Component& getContent() noexcept              { return content; }

    /** Every learnable control of the panel, in the order they are made. */
    juce::Array<juce::Component*> getControls() const;

    /** The content's place for the space below the top row: the largest 4:3 box of at least
        600 pixels, scaled down (never up) to fit, centred. */
    static juce::Rectangle<int> getContentArea (juce::Rectangle<int> remaining);

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::unique_ptr<HideButton> hideButton;
    juce::Component content;
    std::unique_ptr<StatusComp> status;
    std::unique_ptr<MarkInOutComp> markIn, markOut;
    juce::OwnedArray<MidiLearnButton> markerButtons;
    std::unique_ptr<SelectedFilter> selectedFilter;
    juce::Label bankLabel, scrollLabel, zoomLabel;
    juce::OwnedArray<MidiLearnButton> bankButtons;      // null in the label's slot
    juce::OwnedArray<MidiLearnButton> scrollButtons, zoomButtons;
    std::unique_ptr<MidiLearnButton> selectMode, selectClip, selectFilter;
    juce::OwnedArray<MidiLearnButton> selectionArrows;
    std::unique_ptr<JogComp> jog;
    std::unique_ptr<MidiLearnButton> nudgeLeft, nudgeRight, abort, abortAndRestart;
    juce::Array<juce::Label*> labels;

    MidiLearnButton* addButton (juce::OwnedArray<MidiLearnButton>*, const juce::String& text, int actionId,
                                const juce::Path* icon = nullptr, float iconScale = 0.0f);
    std::unique_ptr<MidiLearnButton> makeButton (const juce::String& text, int actionId,
                                                 const juce::Path* icon = nullptr, float iconScale = 0.0f,
                                                 const juce::String& learnName = {});

    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnTransport)
};

//==============================================================================
/** A toggle that hides the panel's dimming and content: a cross while off, a dot while on. */
class MidiLearnTransport::HideButton  : public juce::Button
{
public:
    HideButton();

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

private:
    juce::Colour colour;
    juce::Path cross, dot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HideButton)
};

//==============================================================================
/**
    The status line: what waits to be assigned ("Listening..." when nothing), then "Assignment
    made: ..." or "Assignment removed" with a one-second flash. Listens to the MIDI-learn
    singleton and to the Edit's parameter change handler, and leaves both on destruction.
*/
class MidiLearnTransport::StatusComp  : public juce::Component,
                                        private fervaline_engine::MidiLearn::Listener,
                                        private juce::ChangeListener,
                                        private juce::Timer
{
public:
    explicit StatusComp (fervaline_engine::ParameterChangeHandler&);
    ~StatusComp() override;

    juce::String getText() const                        { return label.getText(); }

    /** 1 when no flash runs, else how far the running one has faded (0 .. 1). */
    float getFlashProgress() const noexcept             { return flashProgress; }

    /** Rebuilds the text from what the handler has pending. */
    void updateText();

    /** One step of the flash at that time (the timer's, or a test's). */
    void updateFlash (juce::Time now);

    void paint (juce::Graphics&) override;
    void resized() override                             { label.setBounds (getLocalBounds()); }

private:
    fervaline_engine::ParameterChangeHandler& handler;
    juce::Label label;
    juce::String waitingName;
    juce::Time flashStart;
    float flashProgress = 1.0f;

    void midiLearnStatusChanged (bool) override         {}
    void midiLearnAssignmentChanged (int) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override     { updateText(); }
    void timerCallback() override                       { updateFlash (juce::Time::getCurrentTime()); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusComp)
};

//==============================================================================
/** A plain learnable control, named by its component name. */
class MidiLearnTransport::MidiLearnComp  : public juce::Component,
                                           public MidiLearnOverlay
{
public:
    explicit MidiLearnComp (const juce::String& name);

    juce::String getAssignableName() override           { return getName(); }
    void paintOverChildren (juce::Graphics& g) override { paintOverlay (g, getLocalBounds()); }
    juce::MouseCursor getMouseCursor() override         { return juce::MouseCursor::PointingHandCursor; }
    void mouseDown (const juce::MouseEvent&) override   { triggerAssignment(); }
};

/** Mark-In ("I") or Mark-Out ("O"): a bar with a flag along one side. */
class MidiLearnTransport::MarkInOutComp  : public MidiLearnTransport::MidiLearnComp
{
public:
    MarkInOutComp (const juce::String& name, bool isMarkIn);

    void paint (juce::Graphics&) override;

private:
    const bool markIn;
};

/** The jog wheel: a circle named "Jog". */
class MidiLearnTransport::JogComp  : public MidiLearnTransport::MidiLearnComp
{
public:
    JogComp()  : MidiLearnComp ("Jog") {}

    void paint (juce::Graphics&) override;
};

/** The selected plug-in: a plug-in block that learns its quick control or its parameters. */
class MidiLearnTransport::SelectedFilter  : public StandardFilterDrawComponent,
                                            public MidiLearnOverlay
{
public:
    SelectedFilter();

    bool fillsBackground() const override               { return true; }
    juce::String getAssignableName() override           { return TRANS ("Selected Plugin"); }
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override   { triggerAssignment(); }
    juce::MouseCursor getMouseCursor() override         { return juce::MouseCursor::PointingHandCursor; }
};
