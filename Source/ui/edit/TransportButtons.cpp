/*
 * Builds the transport's buttons, draws their icons as vector paths and keeps them in step with
 * the transport and the automation recorder. A click runs a command or ends an automation
 * recording, and the buttons' look comes from what updateButtons then reads back, not from the
 * click itself. A timer drives updateButtons, and a transport broadcast brings its next tick
 * forward. Back and forward stand apart: they have no click listener here and report being held
 * straight to the transport. The Edit and the transport are held by reference and must outlive the
 * component.
 */
#include "TransportButtons.h"
#include "TransportComponent.h"
#include "ui/macros/BuiltInCommandTable.h"
#include "ui/macros/FervalineCommandManager.h"
#include "ui/ColourVariables.h"
#include "ui/PredefinedGraphics.h"

#include <fervaline_engine/model/automation/fervaline_AutomationRecordManager.h>
#include <fervaline_engine/model/automation/fervaline_MidiLearn.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

using Action = fervaline_engine::CustomControlSurface::ActionID;
namespace CommandIDs = BuiltInCommandTable::IDs;

namespace
{
    constexpr float transportIconScale = 0.4f;
    // In milliseconds: the resting interval, which timerCallback sets again after a broadcast has
    // shortened it.
    constexpr int pollInterval = 250;

    /** The letter A cut out of a square, the automation buttons' common part. */
    juce::Path createAutomationSquare()
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (juce::Font (14.0f, juce::Font::bold | juce::Font::italic), "A", 0.0f, 0.0f);

        juce::Path letter;
        glyphs.createPath (letter);
        // Scaled before the square is added, so that only the letter is stretched to 13 x 13
        // (proportions not kept). The square then runs from -6 to 18 on both axes, which leaves a
        // margin of 6 before the letter and 5 after it.
        letter.scaleToFit (0.0f, 0.0f, 13.0f, 13.0f, false);
        letter.addRectangle (-6.0f, -6.0f, 24.0f, 24.0f);
        // Even-odd filling turns the letter, which lies inside the square, into a hole; with
        // non-zero winding it could be filled over.
        letter.setUsingNonZeroWinding (false);
        return letter;
    }

    juce::Path createReadIcon()
    {
        auto p = createAutomationSquare();
        // The triangle spans -3 to 15 vertically, centred on 6 like the square (-6 to 18), and
        // starts 8 units to the right of the square's edge.
        p.addTriangle (26.0f, -3.0f, 41.0f, 6.0f, 26.0f, 15.0f);
        return p;
    }

    juce::Path createWriteIcon()
    {
        auto p = createAutomationSquare();
        p.addEllipse (26.0f, -3.0f, 18.0f, 18.0f);
        return p;
    }

    juce::Path createArrowsIcon (bool pointsBack, bool withBar)
    {
        // The sign of d mirrors the pair about x = 0: pointing back, the tips lie at -100 and
        // -200; pointing forward, at 100 and 200.
        const float d = pointsBack ? -100.0f : 100.0f;
        juce::Path p;
        p.addTriangle (0.0f, 0.0f, 0.0f, 100.0f, d, 50.0f);
        p.addTriangle (d, 0.0f, d, 100.0f, 2.0f * d, 50.0f);

        // Fits only the arrows that point back: the bar fills x from -210 to -200 and so touches
        // the outer tip at -200.
        if (withBar)
            p.addRectangle (-210.0f, 0.0f, 10.0f, 100.0f);

        return p;
    }

    /** Play's triangle or record's circle, or the square either shows while active. */
    juce::Path createPlayOrRecordIcon (bool isRecord, bool active)
    {
        juce::Path p;

        // Being active is tested first, so play and record both become the same square and only
        // their colours tell them apart.
        if (active)
            p.addRectangle (0.0f, 0.0f, 100.0f, 100.0f);
        else if (isRecord)
            p.addEllipse (0.0f, 0.0f, 100.0f, 100.0f);
        else
            p.addTriangle (0.0f, 0.0f, 0.0f, 100.0f, 100.0f, 50.0f);

        return p;
    }

    juce::Path createPlayIcon (bool playing)        { return createPlayOrRecordIcon (false, playing); }
    juce::Path createRecordIcon (bool recording)    { return createPlayOrRecordIcon (true, recording); }

    std::unique_ptr<MidiLearnButton> makeLearnButton (const char* name, juce::Path icon, int style,
                                                      const juce::String& tooltip, Action action)
    {
        // An empty path becomes a null icon, as for the two abort buttons. The name is translated
        // here, the tooltip already by the caller.
        auto b = std::make_unique<MidiLearnButton> (TRANS (name), icon.isEmpty() ? nullptr : new juce::Path (icon),
                                                    style, tooltip, transportIconScale);
        b->setSingleAssignment (action);
        return b;
    }

    /** Points the button's colours at scheme colours (they follow a scheme change); true when
        they changed. */
    bool setColours (StandardButton& b, juce::Colour& backgroundColour, juce::Colour& iconColour)
    {
        // Compares addresses, not colour values: the button keeps pointers to the colour
        // variables, so these have to outlive it, and two variables that hold equal colours still
        // count as a change.
        if (b.backgroundColourOverride == &backgroundColour && b.textColourOverride == &iconColour)
            return false;

        b.backgroundColourOverride = &backgroundColour;
        b.textColourOverride = &iconColour;
        return true;
    }

    // Without a command manager the click has no effect beyond a line in the error log.
    void invokeCommand (juce::CommandID commandID, bool asynchronously = false)
    {
        if (auto* commands = FervalineCommandManager::getInstance())
            commands->invokeCommand (commandID, asynchronously);
        else
            fervaline_engine::logError ("No command manager to run the command 0x" + juce::String::toHexString ((int) commandID));
    }
}

//==============================================================================
TransportButtons::TransportButton::TransportButton (fervaline_engine::TransportControl& tc, bool isBack,
                                                    const juce::String& name, juce::Path* icon,
                                                    const juce::String& tooltip)
    : MidiLearnButton (name, icon, plainButton, tooltip, transportIconScale),
      transport (tc),
      isBackButton (isBack)
{
}

void TransportButtons::TransportButton::buttonStateChanged()
{
    MidiLearnButton::buttonStateChanged();
    // Normal and hovering both count as released, so a mere hover also sends false to the
    // transport; only the pressed state sends true.
    const bool down = getState() == buttonDown;

    if (isBackButton)
        transport.setRewindButtonDown (down);
    else
        transport.setFastForwardButtonDown (down);
}

//==============================================================================
TransportButtons::TransportButtons (fervaline_engine::Edit& e, fervaline_engine::TransportControl& tc)
    : edit (e), transport (tc)
{
    using SB = StandardButton;

    read = makeLearnButton ("Read", createReadIcon(), SB::plainButton,
                            TRANS ("Automation 'read' mode (whether automated parameters are played back)") + "$automationread",
                            Action::automationRead);
    write = makeLearnButton ("Write", createWriteIcon(), SB::plainButton,
                             TRANS ("Automation 'write' mode (whether parameter movements are recorded)")
                               + " %%toggle between automation modes%%$automationwrite",
                             Action::automationRecord);
    play = makeLearnButton ("Play", createPlayIcon (false), SB::plainButton,
                            TRANS ("Start playing") + " %%start/stop playing%%$playbutton", Action::play);
    record = makeLearnButton ("Record", createRecordIcon (false), SB::plainButton,
                              TRANS ("Start recording") + " %%record%%$recordbutton", Action::record);
    abort = makeLearnButton ("Abort", {}, SB::redButton,
                             TRANS ("Aborts the current recording and deletes all files recorded so far")
                               + " %%abort current recording and discard anything recorded%%$abortrecording",
                             Action::abort);
    abortAndRestart = makeLearnButton ("Abort & Restart", {}, SB::redButton,
                                       TRANS ("Aborts the current recording, deletes all files, and restarts")
                                         + "%%abort current recording, discard anything recorded, and restart%%$restartrecording",
                                       Action::abortAndRestart);
    rewind = makeLearnButton ("Rewind", createArrowsIcon (true, true), SB::plainButton,
                              TRANS ("Rewind to the start of the edit") + " %%move cursor to start of marked clips or edit%%",
                              Action::home);

    back = std::make_unique<TransportButton> (transport, true, TRANS ("Back"), new juce::Path (createArrowsIcon (true, false)),
                                              TRANS ("Move back through the edit [cursor left]"));
    // Back and forward have their own class and are not made by makeLearnButton, so their
    // assignments are set here.
    back->setSingleAssignment (Action::rewind);
    forward = std::make_unique<TransportButton> (transport, false, TRANS ("Forward"), new juce::Path (createArrowsIcon (false, false)),
                                                 TRANS ("Move forward through the edit [cursor right]"));
    forward->setSingleAssignment (Action::fastForward);

    panic = std::make_unique<StandardButton> (TRANS ("Panic"), new juce::Path (PredefinedGraphics::getInstance().alertShape),
                                              SB::plainButton, TRANS ("Panic! Reset the audio engine"), transportIconScale);

    for (auto* b : { read.get(), write.get(), play.get(), record.get(), abort.get(), abortAndRestart.get(), rewind.get() })
        addAndMakeVisible (b);

    addAndMakeVisible (back.get());
    addAndMakeVisible (forward.get());
    addAndMakeVisible (panic.get());
    // Hidden until a recording starts: these two share a grid row with panic, rewind, back and
    // forward, and updateButtons swaps the groups.
    abort->setVisible (false);
    abortAndRestart->setVisible (false);

    // updateButtons leaves play and record alone until their state differs from shownPlaying and
    // shownRecording, both false at first, so their idle colours have to be set here.
    setColours (*play, transportButtonBackground, playButtonForeground);
    setColours (*record, transportButtonBackground, recordButtonForeground);
    setColours (*read, transportButtonBackground, autoReadForeground);
    setColours (*write, transportButtonBackground, autoWriteForeground);
    setColours (*panic, transportButtonBackground, warning);
    setColours (*abort, activeRecordButtonBackground, activeRecordButtonForeground);
    setColours (*abortAndRestart, activeRecordButtonBackground, activeRecordButtonForeground);

    // Back and forward are left out because they act through buttonStateChanged, which follows
    // press and release, and not through buttonClicked.
    for (auto* b : { play.get(), read.get(), write.get(), record.get(), abort.get(), abortAndRestart.get(), rewind.get() })
        b->addListener (this);

    panic->addListener (this);
    transport.addChangeListener (this);
    startTimer (pollInterval);
}

TransportButtons::~TransportButtons()
{
    // The transport would otherwise go on calling a deleted listener. The timer needs no such
    // step, as its base class stops it on destruction.
    transport.removeChangeListener (this);
}

// A value outside the enum yields panic, so the switch has a button for it too.
StandardButton& TransportButtons::getButton (Id which) const noexcept
{
    switch (which)
    {
        case Id::read:              return *read;
        case Id::write:             return *write;
        case Id::play:              return *play;
        case Id::record:            return *record;
        case Id::abort:             return *abort;
        case Id::abortAndRestart:   return *abortAndRestart;
        case Id::rewind:            return *rewind;
        case Id::back:              return *back;
        case Id::forward:           return *forward;
        case Id::panic:
        default:                    return *panic;
    }
}

//==============================================================================
void TransportButtons::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Only shortens the wait: the update runs from the timer about 1 ms later, outside the
    // broadcast, and several broadcasts before that tick lead to one update.
    startTimer (1);
}

void TransportButtons::timerCallback()
{
    // Back to the resting rate first; after a broadcast the timer would otherwise go on firing
    // every millisecond.
    startTimer (pollInterval);
    updateButtons();
}

void TransportButtons::updateButtons()
{
    const bool recording = transport.isRecording();
    // Recording wins over playing: with both reported true, playing becomes false, so play shows
    // its idle triangle while record shows the square.
    const bool playing = transport.isPlaying() && ! recording;

    // The paths are rebuilt only on a change, so a poll that finds nothing new neither creates
    // icons nor repaints these two.
    if (playing != shownPlaying || recording != shownRecording)
    {
        shownPlaying = playing;
        shownRecording = recording;

        play->setIconPath (createPlayIcon (playing));
        record->setIconPath (createRecordIcon (recording));

        if (playing)
            setColours (*play, activePlayButtonBackground, activePlayButtonForeground);
        else
            setColours (*play, transportButtonBackground, playButtonForeground);

        if (recording)
            setColours (*record, activeRecordButtonBackground, activeRecordButtonForeground);
        else
            setColours (*record, transportButtonBackground, recordButtonForeground);

        play->repaint();
        record->repaint();
    }

    abort->setVisible (recording);
    abortAndRestart->setVisible (recording);

    // The casts give the list one element type, which the three kinds of pointer lack.
    for (auto* b : { static_cast<juce::Component*> (rewind.get()), static_cast<juce::Component*> (back.get()),
                     static_cast<juce::Component*> (forward.get()), static_cast<juce::Component*> (panic.get()) })
        b->setVisible (! recording);

    auto& automation = edit.getAutomationRecordManager();

    // Just one setColours call runs, picked by the mode, and its result says whether a repaint is
    // due.
    if (automation.isReadingAutomation() ? setColours (*read, activeAutoReadBackground, activeAutoReadForeground)
                                         : setColours (*read, transportButtonBackground, autoReadForeground))
        read->repaint();

    if (automation.isWritingAutomation() ? setColours (*write, activeAutoWriteBackground, activeAutoWriteForeground)
                                         : setColours (*write, transportButtonBackground, autoWriteForeground))
        write->repaint();

    // Write mode alone gives the button its active colours; only an automation recording in
    // progress makes it flash.
    write->setFlashMode (automation.isRecordingAutomation() ? 300 : 0);
}

void TransportButtons::buttonClicked (juce::Button* b)
{
    // While MIDI learn is active the click ends here and no command runs; a missing instance
    // counts as inactive.
    if (auto* learn = fervaline_engine::MidiLearn::getInstance(); learn != nullptr && learn->isActive())
        return;

    if (b == play.get())
    {
        // One command serves both states: the click doesn't look at whether the transport is
        // playing.
        invokeCommand (CommandIDs::startStopPlay);
    }
    else if (b == read.get())
    {
        invokeCommand (CommandIDs::automationTogglePlayMode);
        // The command was invoked synchronously, so its result can be shown at once instead of up
        // to 250 ms later.
        updateButtons();
    }
    else if (b == write.get())
    {
        auto& automation = edit.getAutomationRecordManager();

        // A click during an automation recording punches out and does not run the mode command;
        // that takes another click once the recording has ended.
        if (automation.isRecordingAutomation())
            automation.punchOut (false);
        else
            invokeCommand (CommandIDs::automationToggleMode);

        updateButtons();
    }
    else if (b == record.get())
    {
        // The one command here invoked asynchronously, so that the click handler returns without
        // waiting for it.
        invokeCommand (CommandIDs::record, true);
    }
    else if (b == abort.get())
    {
        invokeCommand (CommandIDs::stopRecordingAndDiscard);
    }
    else if (b == abortAndRestart.get())
    {
        invokeCommand (CommandIDs::stopRecordingAndRestart);
    }
    else if (b == rewind.get())
    {
        invokeCommand (CommandIDs::toStart);
    }
    else if (b == panic.get())
    {
        invokeCommand (CommandIDs::panic);
    }
}

//==============================================================================
void TransportButtons::resized()
{
    struct Cell { StandardButton* button; int column, row, columns; };

    // Columns are sixths of the panel's width, and rows 1 and 2 are the second and third of its
    // nine. Row 2 is assigned twice: to panic (column 0), rewind (1), back (2-3) and forward
    // (4-5), or to abort (0-2) and abort-and-restart (3-5). updateButtons shows one group at a
    // time.
    const Cell cells[] = { { read.get(), 0, 1, 1 }, { write.get(), 1, 1, 1 }, { play.get(), 2, 1, 2 },
                           { record.get(), 4, 1, 2 }, { panic.get(), 0, 2, 1 }, { rewind.get(), 1, 2, 1 },
                           { back.get(), 2, 2, 2 }, { forward.get(), 4, 2, 2 }, { abort.get(), 0, 2, 3 },
                           { abortAndRestart.get(), 3, 2, 3 } };

    // The cells come from the enclosing TransportComponent, already in this component's
    // coordinates; without such a parent each cell is empty and the buttons get no size.
    for (auto& c : cells)
        c.button->setBounds (TransportComponent::getTransportGridCell (*this, c.column, c.row, c.columns, 1, 6, 0, 0, 0));
}
