/*
 * Edits the sounds of one sampler: a list on the left, a keyboard with range and root markers, a
 * waveform, two knobs and buttons. The selected list row is the shared state: the markers ask for
 * it, and updateFromSelection passes it on to the other controls. User changes start the undo
 * timer and then write to the sampler, whose state tree this component listens to. The sampler can
 * disappear while the panel exists, so the methods fetch its pointer anew and test it.
 */
#include "SamplerComponent.h"
#include "SamplerImport.h"

#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"
#include "ui/FervalineLookAndFeelMethods.h"
#include "ui/LookAndFeelInstances.h"
#include "ui/workspace/AudioFilePreviewComponent.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_FileDragList.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    // The panel edits the first selected object; the result is null when that is no sampler.
    SamplerFilter* firstSampler (const SelectableList& selection)
    {
        return dynamic_cast<SamplerFilter*> (selection.getFirst());
    }

    // Filters the file browser by name; chooseFilesToAdd still tests each chosen file for being
    // readable.
    const char* const audioWildcard = "*.wav;*.aiff;*.aif;*.ogg;*.mp3;*.flac;*.au;*.voc;*.caf;*.w64;*.rx2;*.rcy;*.rex";

    juce::String noteName (int note)
    {
        // Named with sharps and an octave number, counted from the user's octave for middle C:
        // note 60 reads "C4" when that is 4 and "C3" when it is 3.
        return juce::MidiMessage::getMidiNoteName (note, true, true, GlobalFunctions::getMiddleCOctave());
    }
}

//==============================================================================
VolKnob::VolKnob()
    : CircularKnob (-24.0f, 24.0f, TRANS ("Extra attenuation to apply to the currently selected sample (double-click to reset)")
                                       + "$samplergain")
{
    setName ("vol");
}

juce::String VolKnob::getTextForValue (float v)
{
    // Negative numbers bring their own sign, so just the plus is added: 3 reads "+3.0 dB", -6
    // reads "-6.0 dB".
    return (v >= 0.0f ? "+" : "") + juce::String (v, 1) + " dB";
}

PanKnob::PanKnob()
    : CircularKnob (-1.0f, 1.0f, TRANS ("Panning to apply to the currently selected sample (double-click to reset)")
                                     + "$samplerpan")
{
    setName ("Pan");
}

juce::String PanKnob::getTextForValue (float v)
{
    return juce::String (v, 1);
}

//==============================================================================
SamplerComponent::SampleListBox::SampleListBox (SamplerComponent& o)
    : juce::ListBox ("lb", &o), owner (o)
{
    useListLookAndFeel();
}

void SamplerComponent::SampleListBox::lookAndFeelChanged()
{
    juce::ListBox::lookAndFeelChanged();
    useListLookAndFeel();
}

void SamplerComponent::SampleListBox::useListLookAndFeel()
{
    // The lists' and trees' look of the set in force; set only when it differs, as setting it
    // calls lookAndFeelChanged again.
    if (auto* holder = LookAndFeelInstances::getInstanceWithoutCreating())
        if (auto* role = holder->getRoles().treeviewLookAndFeel; role != nullptr && role != &getLookAndFeel())
            setLookAndFeel (role);
}

bool SamplerComponent::SampleListBox::isInterestedInDragSource (const SourceDetails& details)
{
    // Takes drags that carry a file list from inside the program; files dragged in from the
    // desktop arrive at SamplerComponent::filesDropped.
    return FileDragList::getFromDragSource (details) != nullptr;
}

void SamplerComponent::SampleListBox::itemDragEnter (const SourceDetails&)     { setDragOver (true); }
void SamplerComponent::SampleListBox::itemDragExit (const SourceDetails&)      { setDragOver (false); }

void SamplerComponent::SampleListBox::itemDropped (const SourceDetails& details)
{
    // The highlight is cleared before the import, so that it does not stay lit while the files are
    // read.
    setDragOver (false);

    if (auto list = FileDragList::getFromDragSource (details))
        owner.importBrowserFiles (list->files);
}

void SamplerComponent::SampleListBox::setDragOver (bool over)
{
    // Repaints on a real change, not on each repeated call.
    if (dragOver != over)
    {
        dragOver = over;
        repaint();
    }
}

void SamplerComponent::SampleListBox::paintOverChildren (juce::Graphics& g)
{
    if (! dragOver)
        return;

    const auto centre = getLocalBounds().getCentre().toFloat();
    // A radial glow, clear in the middle and strongest just outside the top left corner, so the
    // rows stay readable beneath it.
    g.setGradientFill (juce::ColourGradient (glow.withAlpha (0.0f), centre, glow.withAlpha (0.8f), { -10.0f, -10.0f }, true));
    g.fillAll();
}

//==============================================================================
SamplerComponent::SamplerComponent (const SelectableList& selection)
    : PropertyComp (PropertyId (TRANS ("Fervaline Sampler")),
                    TRANS ("Fervaline's sample-playback soft-synth") + "$fervalinesampler", selection),
      listBox (*this),
      sampler (firstSampler (selection)),
      keyboard (sampler.get()),
      rangeMarker (sampler.get(), keyboard, [this] { return getSelectedSound(); }),
      rootMarker (sampler.get(), keyboard, [this] { return getSelectedSound(); }),
      addButton (TRANS ("Add") + "...", 3, TRANS ("Adds a new sample to the list") + "$sampleraddbutton"),
      removeButton (TRANS ("Remove"), 2, TRANS ("Removes the selected sample from the list") + "$samplerremovebutton"),
      renameButton (TRANS ("Rename"), 3, TRANS ("Renames the selected sample")),
      waveform (sampler.get()),
      ignoreReleaseButton (TRANS ("Ignore release"))
{
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    listBox.setRowHeight (16);
    listBox.getViewport()->setSingleStepSizes (20, 16);
    frame.setContentComponent (&listBox);

    addAndMakeVisible (frame);
    addAndMakeVisible (keyboard);
    addAndMakeVisible (rangeMarker);
    addAndMakeVisible (rootMarker);
    addAndMakeVisible (addButton);
    addAndMakeVisible (removeButton);
    addAndMakeVisible (renameButton);
    // The knobs and the release button start hidden; updateFromSelection shows them once a sound
    // is selected.
    addChildComponent (volKnob);
    addChildComponent (panKnob);
    addAndMakeVisible (waveform);
    addChildComponent (ignoreReleaseButton);
    ignoreReleaseButton.setTooltip (TRANS ("Whether this sample will respond to MIDI key-up events") + "$sampleropenended");

    removeButton.setEnabled (false);
    renameButton.setEnabled (false);

    // The casts give the list one element type, which the loop needs, as the buttons are of
    // different classes.
    for (auto* b : { (juce::Button*) &addButton, (juce::Button*) &removeButton, (juce::Button*) &renameButton,
                     (juce::Button*) &ignoreReleaseButton })
        b->addListener (this);

    volKnob.addChangeListener (this);
    panKnob.addChangeListener (this);

    if (auto* s = sampler.get())
    {
        // A listener is tied to the ValueTree object it was added to. This member keeps that
        // object, so the destructor can remove the listener even when the sampler has gone.
        watchedState = s->state;
        watchedState.addListener (this);
    }
}

SamplerComponent::~SamplerComponent()
{
    watchedState.removeListener (this);
    volKnob.removeChangeListener (this);
    panKnob.removeChangeListener (this);
}

//==============================================================================
void SamplerComponent::refresh()
{
    // The row count has to be current before the selection is checked against it.
    listBox.updateContent();
    updateFromSelection();
}

int SamplerComponent::getSelectedSound() const
{
    // Gives -1 when no row is selected.
    return listBox.getSelectedRow (0);
}

void SamplerComponent::selectSound (int index)
{
    listBox.selectRow (index);
}

void SamplerComponent::updateFromSelection()
{
    auto* s = sampler.get();
    const auto numSounds = s != nullptr ? s->getNumSounds() : 0;
    auto index = getSelectedSound();
    // The row can be out of date, for instance when the last sound was selected and has just been
    // removed.
    auto valid = index >= 0 && index < numSounds;

    // Here and below, -1 stands for "no sound".
    rangeMarker.setRange (valid ? s->getMinKey (index) : -1, valid ? s->getMaxKey (index) : -1);
    rootMarker.setNote (valid ? s->getKeyNote (index) : -1);

    // An empty sampler does not enter here: it goes on below, where the controls are hidden and
    // disabled.
    if (numSounds > 0 && ! valid)
    {
        // selectRow calls back here; the second pass finds row 0 valid.
        listBox.selectRow (0, true, true);
        return;
    }

    if (valid)
    {
        volKnob.setValue (s->getSoundGainDb (index));
        panKnob.setValue (s->getSoundPan (index));
        // With a notification this would reach buttonClicked, which inverts the sound's flag, so
        // merely showing the flag would change it.
        ignoreReleaseButton.setToggleState (s->isSoundOpenEnded (index), juce::dontSendNotification);
    }

    volKnob.setVisible (valid);
    panKnob.setVisible (valid);
    ignoreReleaseButton.setVisible (valid);
    removeButton.setEnabled (valid);
    renameButton.setEnabled (valid);

    waveform.setSound (valid ? index : -1);
    repaint();
}

void SamplerComponent::renameSelectedSound (const juce::String& newName)
{
    auto* s = sampler.get();
    const auto index = getSelectedSound();

    // Checked again here, as the text box that supplies the name is modal and the sounds may have
    // changed meanwhile.
    if (s != nullptr && index >= 0 && index < s->getNumSounds())
    {
        startUndoTimerForUserChange (*this);
        s->setSoundName (index, newName.trim());
    }
}

void SamplerComponent::importFiles (const juce::StringArray& paths)
{
    auto* s = sampler.get();

    if (s == nullptr)
        return;

    // Goes from the last path to the first: a, b, c are imported as c, b, a. The first failure
    // ends the loop and keeps what has been imported.
    for (int i = paths.size(); --i >= 0;)
    {
        startUndoTimerForUserChange (*this);

        if (! importFileIntoSampler (*s, juce::File (paths[i]), this))
            break;

        // The list must learn of the new row before it can be selected, as selectRow ignores rows
        // beyond the count it knows.
        listBox.updateContent();
        listBox.selectRow (s->getNumSounds() - 1);
    }
}

void SamplerComponent::importBrowserFiles (const juce::Array<juce::File>& files)
{
    // Unlike importFiles, this keeps the given order, passes over unreadable files and goes on
    // after a failed import. The sampler is fetched for each file, since it may go while one is
    // being imported.
    for (auto& f : files)
    {
        auto* s = sampler.get();

        if (s == nullptr)
            return;

        if (isReadableAudioFile (f))
        {
            startUndoTimerForUserChange (*this);
            importFileIntoSampler (*s, f, this);
        }
    }
}

//==============================================================================
int SamplerComponent::getNumRows()
{
    auto* s = sampler.get();
    return s != nullptr ? s->getNumSounds() : 0;
}

void SamplerComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected)
{
    auto* s = sampler.get();

    // The list can ask for a row that has just been removed, before updateContent has run.
    if (s == nullptr || row >= s->getNumSounds())
        return;

    if (isSelected)
    {
        // Falls back to a plain fill when the look in force lacks the program's own drawing
        // methods.
        if (auto* lf = dynamic_cast<FervalineLookAndFeelMethods*> (&listBox.getLookAndFeel()))
            lf->drawListRowBox (g, { 0, 0, width, height }, glow.withAlpha (0.4f));
        else
            g.fillAll (glow.withAlpha (0.4f));
    }
    else
    {
        g.setColour (light.withAlpha (0.1f));
        g.drawHorizontalLine (height - 1, 0.0f, (float) width - 2.0f);
    }

    const auto text = juce::String (row + 1) + ". " + s->getSoundName (row);
    g.setColour (textColour);
    g.setFont (14.0f);
    g.drawText (text, 4, 0, width - 8, height, juce::Justification::centredLeft, true);
}

void SamplerComponent::selectedRowsChanged (int)
{
    updateFromSelection();
}

void SamplerComponent::deleteKeyPressed (int)
{
    // Goes through the button, so the key obeys its enabled state and removes in the same way as a
    // click.
    if (removeButton.isEnabled())
        removeButton.triggerClick();
}

//==============================================================================
bool SamplerComponent::isInterestedInFileDrag (const juce::StringArray&)
{
    // Does not look at the files; a live sampler is all that is asked for here.
    return sampler.get() != nullptr;
}

void SamplerComponent::filesDropped (const juce::StringArray& files, int, int)
{
    importFiles (files);
}

//==============================================================================
juce::String SamplerComponent::shortenPath (juce::String path, const juce::Font& font, int width)
{
    // Drops folders from the front until the text fits. "/music/drums/kick.wav" loses its slash,
    // becomes ".../drums/kick.wav", then sheds its dots and slash one character at a time to
    // "drums/kick.wav", and next becomes ".../kick.wav".
    while (std::ceil (font.getStringWidthFloat (path)) >= (float) width)
    {
        if (! path.startsWith (".") && ! path.startsWith ("/"))
        {
            const auto slash = path.indexOf ("/");

            // A bare file name is not cut further, so the result can still be wider than asked;
            // this exit also ends the loop when the width is zero or negative.
            if (slash < 0)
                break;

            path = "..." + path.substring (slash);
        }
        else
        {
            path = path.substring (1);
        }
    }

    return path;
}

juce::Font SamplerComponent::getInfoFont() const
{
    // Seven per cent of the height, so 14 at a height of 200; the lower limit keeps the font
    // height above zero before the panel has a size.
    juce::Font font (juce::jlimit (0.1f, 10000.0f, (float) getHeight() * 0.07f));
    font.setHorizontalScale (0.9f);
    return font;
}

juce::String SamplerComponent::getInfoText() const
{
    auto* s = sampler.get();

    if (s == nullptr)
        return {};

    const auto index = getSelectedSound();

    if (index < 0 || index >= s->getNumSounds())
        return TRANS ("To add samples to this sampler, you can:\n\n - Click the 'add' button on the left;\n"
                      " - Copy-and-paste sections of clips from the edit or project;\n"
                      " - Drag-and-drop audio files from your computer");

    const auto file = s->getSoundFile (index);

    // Without a known file and sample rate there is no text, and paint then draws none.
    if (file.getHash() == 0 || file.getSampleRate() <= 0.0)
        return {};

    // A file name may hold line breaks: the path stays one line.
    const auto path = file.getFile().getFullPathName().replaceCharacters ("\r\n", "  ");
    // The gap between the list and the pan knob; the 12 matches the text's left margin in paint.
    // The path is measured with the font it is drawn in.
    const auto space = panKnob.getX() - frame.getRight() - 12;
    return shortenPath (path, getInfoFont(), space) + "\n"
             + TRANS ("Key range") + ":  " + noteName (s->getMinKey (index)) + " " + TRANS ("to") + " "
             + noteName (s->getMaxKey (index)) + "\n"
             + TRANS ("Root note") + ":  " + noteName (s->getKeyNote (index));
}

void SamplerComponent::paint (juce::Graphics& g)
{
    auto* s = sampler.get();

    if (s == nullptr)
        return;

    const auto index = getSelectedSound();

    if (const auto text = getInfoText(); text.isNotEmpty())
    {
        juce::AttributedString as;
        as.append (text, getInfoFont(), juce::Colours::white);
        as.setWordWrap (juce::AttributedString::byWord);
        as.draw (g, juce::Rectangle<int> (frame.getRight() + 12, 0, getWidth() - frame.getRight(), getHeight()).toFloat());
    }

    // The other sounds' ranges, faintly, under the selected one's marker.
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    const auto kx = (float) keyboard.getX(), kw = (float) keyboard.getWidth(), top = (float) keyboard.getY();
    // Centre of a note's slot when the width is split into 128 equal ones, moved by one pixel. A
    // keyboard at x 100 and 256 wide puts note 60 at 100 + 1 + 120 + 1 = 222.
    auto keyX = [&] (int note) { return kx + 1.0f + (float) note * kw / 128.0f + kw / 256.0f; };

    for (int i = s->getNumSounds(); --i >= 0;)
    {
        // The selected sound has its own marker component; with no selection the index is -1 and
        // all the sounds are drawn.
        if (i == index)
            continue;

        const auto x1 = keyX (s->getMinKey (i)), x2 = keyX (s->getMaxKey (i));

        // Two arrows point down at the lowest and highest key, and the line below joins them into
        // a bracket. With the keyboard at y 100, the arrows run from 79.5 to 101 and the bar lies
        // at 78.
        for (auto x : { x1, x2 })
        {
            juce::Path arrow;
            arrow.addArrow ({ x, top * 0.8f - 0.5f, x, top + 1.0f }, 4.0f, 12.0f, 12.0f);
            g.fillPath (arrow);
        }

        g.drawLine (x1 - 2.0f, top * 0.8f - 2.0f, x2 + 2.0f, top * 0.8f - 2.0f, 4.0f);
    }
}

void SamplerComponent::resized()
{
    const auto w = getWidth(), h = getHeight();

    // The 25 pixels left below hold the buttons: a gap of 3 and a height of 22.
    frame.setBounds (0, 0, juce::roundToInt (w * 0.3), h - 25);
    const auto a = juce::roundToInt (frame.getWidth() / 3.0);
    addButton.setBounds (0, frame.getBottom() + 3, a, 22);
    removeButton.setBounds (addButton.getRight(), addButton.getY(), a, 22);
    // Placed from the right edge, so that rounding shows as a gap between buttons and not at the
    // frame's end: a width of 100 gives buttons of 33, at 0, 33 and 67.
    renameButton.setBounds (frame.getWidth() - a, addButton.getY(), a, 22);

    keyboard.setBounds (juce::roundToInt (w * 0.31), juce::roundToInt (h * 3.0 / 7.0),
                        juce::roundToInt (w * 0.69), juce::roundToInt (h * 0.24));
    // Follows the keyboard with a small gap: at a height of 350 the keyboard covers 150 to 234 and
    // the waveform 240 to 300.
    waveform.setBounds (keyboard.getX(), juce::roundToInt (h * 24.0 / 35.0), keyboard.getWidth(), juce::roundToInt (h * 6.0 / 35.0));

    const auto f = juce::roundToInt (h * 81.0 / 350.0);
    // The knobs and the release button are laid out from the right edge leftwards, each placed
    // from the one before, so their order here matters.
    volKnob.setBounds (w - f, 0, f, juce::roundToInt (h * 0.3));
    panKnob.setBounds (volKnob.getX() - f, 0, f, volKnob.getHeight());

    ignoreReleaseButton.setBounds (panKnob.getX() - juce::roundToInt (w * 0.13),
                                   panKnob.getBottom() - juce::roundToInt (h * 6.0 / 35.0),
                                   juce::roundToInt (w * 0.12), juce::roundToInt (h * 33.0 / 350.0));
    // Brings the list and controls up to date for the new size; its repaint also shortens the path
    // anew to the new space.
    refresh();
}

//==============================================================================
void SamplerComponent::buttonClicked (juce::Button* b)
{
    auto* s = sampler.get();
    const auto index = getSelectedSound();
    // Removing, renaming and the release flag need a selected sound; adding does not.
    const auto valid = s != nullptr && index >= 0 && index < s->getNumSounds();

    if (b == &addButton)
    {
        chooseFilesToAdd();
    }
    else if (b == &removeButton && valid)
    {
        startUndoTimerForUserChange (*this);
        s->removeSound (index);
    }
    else if (b == &renameButton && valid)
    {
        // A copy that the text box edits; the sampler is written when the box returns true.
        juce::String name = s->getSoundName (index);

        if (ApplicationServices::get().showTextEntryBox (TRANS ("Rename sample"), TRANS ("Enter a new name for this sample") + ":",
                                                         {}, name))
            renameSelectedSound (name);
    }
    else if (b == &ignoreReleaseButton && valid)
    {
        startUndoTimerForUserChange (*this);
        // Inverts the sampler's flag and does not read the button's state, so the sampler stays
        // the reference.
        s->setSoundOpenEnded (index, ! s->isSoundOpenEnded (index));
    }
}

void SamplerComponent::chooseFilesToAdd()
{
    // Lives on the stack, as the browser uses it just while the call below is running.
    AudioFilePreviewComponent preview;
    const auto files = ApplicationServices::get().browseForFilesToOpen (TRANS ("Load audio files into the sampler"),
                                                                        GlobalFunctions::getLastPath ("lastSamplerDir"),
                                                                        audioWildcard, &preview);

    for (auto& f : files)
    {
        // Fetched for each file, as the sampler may have gone while the browser was open or during
        // an import.
        auto* s = sampler.get();

        if (s == nullptr)
            return;

        if (! isReadableAudioFile (f))
            continue;

        // Stored for each readable file, so the last of them decides where the next browse starts.
        GlobalFunctions::setLastPath (f, "lastSamplerDir");
        startUndoTimerForUserChange (*this);
        importFileIntoSampler (*s, f, this);
    }
}

void SamplerComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* s = sampler.get();
    const auto index = getSelectedSound();

    // Change messages arrive later than the change itself, so the sound may have gone by now.
    if (s == nullptr || index < 0 || index >= s->getNumSounds())
        return;

    // The knobs also post a message when updateFromSelection sets them; only real changes go on.
    if (source == &volKnob && volKnob.getValue() != s->getSoundGainDb (index))
    {
        startUndoTimerForUserChange (*this);
        // Gain and pan are set by one call, so the value that was not moved is passed back as the
        // sampler has it.
        s->setSoundGains (index, volKnob.getValue(), s->getSoundPan (index));
    }
    else if (source == &panKnob && panKnob.getValue() != s->getSoundPan (index))
    {
        startUndoTimerForUserChange (*this);
        s->setSoundGains (index, s->getSoundGainDb (index), panKnob.getValue());
    }
}
