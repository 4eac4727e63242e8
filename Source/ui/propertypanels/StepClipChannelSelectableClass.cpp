/*
 * Builds the property panel for the selected channels of a step clip, and handles their
 * description, joint selection and deletion. createPropertySet() lays out rows whose ids are the
 * keys that getProperty() reads and setProperty() writes. The custom button rows reach
 * setProperty() through sendFromRow(), while the key selector writes note and velocity straight to
 * the channels. Channels come from getSelectedStepChannels(), which drops deleted ones, and a
 * selection stays within one clip, so the first channel's clip and edit can stand for all. Test
 * notes are ended by NoteTester objects that delete themselves.
 */
#include "StepClipChannelSelectableClass.h"
#include "ClipSelectableClass.h"
#include "DestinationSelector.h"
#include "NumberPropertyComp.h"
#include "QuantisationChooserHolder.h"
#include "SelectedObjects.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <cmath>

using namespace fervaline_engine;

namespace
{
    using Channel = StepClipChannelSelectableClass::Channel;

    /** The rows' writes go to the selection's panel class, whichever made the row: the step
        volume effect's panel answers the same keys. */
    void sendFromRow (juce::Component& inside, const PropertyId& id, const juce::var& value)
    {
        // The walk starts at the component itself and stops at the innermost row around it;
        // outside a row nothing is sent.
        for (auto* c = &inside; c != nullptr; c = c->getParentComponent())
        {
            if (auto* row = dynamic_cast<PropertyComp*> (c))
            {
                // The undo timer is started before the write, so that the change falls under it.
                PropertyComp::startUndoTimerForUserChange (*row);
                SetPropertyRequest request { row->getSelection(), id, value, {} };
                request.setContextFrom (*row);

                // The class is looked up from the first selected object. Nothing of the row is
                // used after this call, as the change may lead to the panel being rebuilt.
                if (auto* panelClass = dynamic_cast<SelectableClassWithPropertyPanel*> (SelectableClass::findClassFor (row->getSelection().getFirst())))
                    panelClass->setProperty (request);

                return;
            }
        }
    }

    // Translates the text with its sample number in it and then swaps the number, so that one
    // translation serves all numbers: "Channel 123" with "5" gives "Channel 5". A translation must
    // keep the placeholder as it is, or the number will not appear.
    juce::String withNumbers (const char* text, const char* placeholder, const juce::String& numbers)
    {
        return TRANS (text).replace (placeholder, numbers);
    }

    // Calls f with each pattern of the channel's clip and the channel's row in it. The index is
    // read once, so f must not add, remove or reorder channels.
    void forEachPattern (Channel& channel, const std::function<void (StepClip::Pattern&, int)>& f)
    {
        const auto index = channel.getIndex();

        // A negative index means the channel is no longer in its clip, so there is no row to
        // change.
        if (index < 0)
            return;

        for (auto& p : channel.clip.getPatterns())
            f (p, index);
    }
}

//==============================================================================
void StepClipChannelSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<StepClipChannelSelectableClass, Channel>();
}

juce::Array<Channel*> StepClipChannelSelectableClass::getSelectedStepChannels (const SelectableList& selection)
{
    // Channels deleted while a panel shows them are skipped before they are looked at.
    SelectableList alive;

    for (auto* s : selection)
        if (Selectable::isSelectableValid (s))
            alive.add (s);

    // The dynamic_cast in here reads the object itself, which is undefined for a deleted one, so
    // it must run on the filtered list and not on the selection.
    return getSelectedObjectsOfType<Channel> (alive);
}

//==============================================================================
juce::String StepClipChannelSelectableClass::getNoteName (int note, bool useSharps)
{
    // The name includes the octave, counted from the application's setting for middle C: if that
    // is 3, note 60 is "C3" and note 61 is "C#3" or, without sharps, "Db3".
    return juce::MidiMessage::getMidiNoteName (note, useSharps, true, GlobalFunctions::getMiddleCOctave());
}

// Reads a note name or a number, and gives no value for other text. Names are tried first, in both
// spellings and in either case, so "c#3" and "Db3" find the same note.
std::optional<int> StepClipChannelSelectableClass::parseNoteText (const juce::String& text)
{
    const auto t = text.trim();

    for (int note = 0; note < 128; ++note)
        if (t.equalsIgnoreCase (getNoteName (note, true)) || t.equalsIgnoreCase (getNoteName (note, false)))
            return note;

    // Only text that starts with a number is one: anything else keeps the note as it is.
    const auto digits = t.startsWithChar ('-') || t.startsWithChar ('+') ? t.substring (1) : t;

    if (digits.isEmpty() || ! juce::CharacterFunctions::isDigit (digits[0]))
        return std::nullopt;

    // Numbers outside the MIDI range are clamped rather than refused: "200" gives 127 and "-5"
    // gives 0.
    return juce::jlimit (0, 127, t.getIntValue());
}

// Fits parseNoteText() to the number row's parser signature. A double has no empty state, so NaN
// stands for text that is not a note.
double StepClipChannelSelectableClass::noteTextToValue (int, const juce::String& text)
{
    if (const auto note = parseNoteText (text))
        return *note;

    return std::numeric_limits<double>::quiet_NaN();
}

// Plays the channel's note once on the clip's track, using its own note, velocity and MIDI
// channel, each clamped to the MIDI range. A clip that is not on an audio track stays silent.
void StepClipChannelSelectableClass::testChannelNote (Channel& channel)
{
    auto* track = dynamic_cast<AudioTrack*> (channel.clip.getTrack());

    if (track == nullptr)
        return;

    const int midiChannel = juce::jlimit (1, 16, channel.channel.get());
    // Not a leak: the tester enters itself in the pending list, and finish() deletes it. It gets
    // the same clamped MIDI channel as the note, so that it turns off the one that was played.
    new NoteTester (*track, midiChannel);
    track->playGuideNote (juce::jlimit (0, 127, channel.noteNumber.get()), midiChannel,
                          juce::jlimit (0, 127, channel.noteValue.get()), nullptr, true);
}

//==============================================================================
static juce::Array<StepClipChannelSelectableClass::NoteTester*>& pendingTesters()
{
    // One list for all testers, created on first use. The class hands it out as const through
    // getPending(), so only its constructor and destructor change it.
    static juce::Array<StepClipChannelSelectableClass::NoteTester*> testers;
    return testers;
}

// Must be created with new, because finish() ends in delete this.
StepClipChannelSelectableClass::NoteTester::NoteTester (AudioTrack& t, int channel)
    : track (&t), midiChannel (channel)
{
    pendingTesters().add (this);
    startTimer (durationMs);
}

StepClipChannelSelectableClass::NoteTester::~NoteTester()
{
    // Done in the destructor so that the list holds no dangling pointer, however the tester is
    // destroyed.
    pendingTesters().removeFirstMatchingValue (this);
}

const juce::Array<StepClipChannelSelectableClass::NoteTester*>& StepClipChannelSelectableClass::NoteTester::getPending()
{
    return pendingTesters();
}

// Ends the test note and destroys the tester; the caller must not touch the object afterwards.
void StepClipChannelSelectableClass::NoteTester::finish()
{
    stopTimer();

    // The track may have gone while the note was sounding, in which case there is nothing to turn
    // off.
    if (auto* t = track.get())
        t->turnOffGuideNotes (midiChannel);

    delete this;
}

//==============================================================================
class StepClipChannelSelectableClass::ShiftNotesPropertyComponent::Shifters  : public juce::Component
{
public:
    Shifters()
    {
        left.setTooltip (TRANS ("Shift the notes left"));
        right.setTooltip (TRANS ("Shift the notes right"));

        for (auto* b : { &left, &right })
        {
            addAndMakeVisible (b);
            // Sends true for the right button and false for the left; setProperty() reads this as
            // the direction. The button pointer is captured by value because the loop variable is
            // gone by the time of a click.
            b->onClick = [this, b] { sendFromRow (*this, "Shift Notes", b == &right); };
        }
    }

    void resized() override
    {
        auto area = getLocalBounds().reduced (1);
        // Leaves a gap between the buttons: 100 pixels less the border are 98, each button gets
        // 47, and 4 stay free in the middle.
        const int w = area.getWidth() / 2 - 2;
        left.setBounds (area.removeFromLeft (w));
        right.setBounds (area.removeFromRight (w));
    }

    juce::TextButton left { "<" }, right { ">" };
};

StepClipChannelSelectableClass::ShiftNotesPropertyComponent::ShiftNotesPropertyComponent (const SelectableList& selection)
    : LabeledPropertyComp ("Shift Notes", TRANS ("Shift notes to the left or right by 1"), selection, 4.0f),
      shifters (new Shifters())
{
    // The label shows the row's name beside the buttons, whose own texts are only arrows.
    showLabel = true;
    setEditor (shifters);
}

juce::TextButton& StepClipChannelSelectableClass::ShiftNotesPropertyComponent::getButton (bool right) const
{
    return right ? shifters->right : shifters->left;
}

//==============================================================================
class StepClipChannelSelectableClass::NoteTogglerPropertyComponent::Togglers  : public juce::Component
{
public:
    /** A button that holds its interval. */
    struct IntervalButton  : public juce::TextButton
    {
        explicit IntervalButton (int i) : juce::TextButton (juce::String (i)), interval (i) {}
        // Lets code that has the button read the interval without parsing its text.
        const int interval;
    };

    Togglers()
    {
        for (auto interval : getIntervals())
        {
            auto* b = buttons.add (new IntervalButton (interval));
            addAndMakeVisible (b);
            // The interval is captured by value, so the click does not depend on the loop or on
            // the button's text.
            b->onClick = [this, interval] { sendFromRow (*this, "Note On Every", interval); };
        }
    }

    void resized() override
    {
        // Needs at least one button, since it divides by their number. Whole pixels are used and
        // the rest is split between the sides: 5 buttons in 103 pixels are 20 wide and start at x
        // = 1.
        const int w = juce::jmax (1, getWidth() / buttons.size());
        int x = (getWidth() - w * buttons.size()) / 2;

        for (auto* b : buttons)
        {
            b->setBounds (x, 1, w, getHeight() - 2);
            x += w;
        }
    }

    juce::OwnedArray<IntervalButton> buttons;
};

StepClipChannelSelectableClass::NoteTogglerPropertyComponent::NoteTogglerPropertyComponent (const SelectableList& selection)
    : LabeledPropertyComp ("Note On Every",
                           TRANS ("Toggle the channel notes in some consistent pattern. Useful for laying out drum grooves."),
                           selection, 4.0f),
      togglers (new Togglers())
{
    showLabel = true;
    setEditor (togglers);
}

juce::Button* StepClipChannelSelectableClass::NoteTogglerPropertyComponent::getButton (int index) const
{
    // OwnedArray gives null for an index out of range, so a caller must test the result.
    return togglers->buttons[index];
}

//==============================================================================
StepClipChannelSelectableClass::KeySelectorComponent::KeySelectorComponent (const SelectableList& selection)
    : PropertyComp ("k", {}, selection),
      keyboard (state, juce::MidiKeyboardComponent::horizontalKeyboard)
{
    keyboard.setLowestVisibleKey (lowestKey);
    keyboard.setOctaveForMiddleC (GlobalFunctions::getMiddleCOctave());
    addAndMakeVisible (keyboard);
    // The listeners are added last, so that the set-up calls above find no listener here; the
    // destructor removes both again.
    state.addListener (this);
    keyboard.addChangeListener (this);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

StepClipChannelSelectableClass::KeySelectorComponent::~KeySelectorComponent()
{
    keyboard.removeChangeListener (this);
    state.removeListener (this);
}

void StepClipChannelSelectableClass::KeySelectorComponent::resized()
{
    // The strip left free at the top is where paint() draws the marker.
    keyboard.setBounds (getLocalBounds().withTrimmedTop (markerHeight));
}

float StepClipChannelSelectableClass::KeySelectorComponent::getMarkerX (int note) const
{
    // Halfway between the start of this key and the start of the next, moved by the keyboard's own
    // position into this component's coordinates: starts at 100 and 114 with the keyboard at x = 0
    // give 107.
    return (float) keyboard.getX()
             + (keyboard.getKeyStartPosition (note) + keyboard.getKeyStartPosition (note + 1)) * 0.5f;
}

void StepClipChannelSelectableClass::KeySelectorComponent::paint (juce::Graphics& g)
{
    const auto channels = getSelectedStepChannels (getSelection());
    // Only the first selected channel is marked; with none left, the arrow falls back to note 0.
    const int note = channels.isEmpty() ? 0 : channels.getFirst()->noteNumber.get();
    const auto x = getMarkerX (note);

    juce::Path arrow;
    arrow.addArrow ({ x, 1.0f, x, (float) keyboard.getY() + 1.0f }, 4.9f, 12.6f, 8.4f);
    g.setColour (juce::Colours::yellow);
    g.fillPath (arrow);
}

void StepClipChannelSelectableClass::KeySelectorComponent::mouseDown (const juce::MouseEvent& e)
{
    pickNoteAt (e.x);
}

void StepClipChannelSelectableClass::KeySelectorComponent::mouseDrag (const juce::MouseEvent& e)
{
    pickNoteAt (e.x);
}

void StepClipChannelSelectableClass::KeySelectorComponent::pickNoteAt (int x)
{
    // The key along the keyboard's top edge: a black key covers the white ones beside it.
    // (The keyboard's own lookup also asks whether it is on screen.)
    const auto kx = (float) (x - keyboard.getX());
    // Stays -1 when x is beside the keys, and then nothing is set.
    int found = -1;

    for (int note = 0; note < 128; ++note)
    {
        if (keyboard.getRectangleForKey (note).getHorizontalRange().contains (kx))
        {
            // A white key is only a candidate, which a black key over the same place replaces.
            // Near the right edge of a D, the D is found first and then the D sharp, which ends
            // the search.
            found = note;

            if (juce::MidiMessage::isMidiNoteBlack (note))
                break;
        }
    }

    if (found >= 0)
        setNote (found);
}

void StepClipChannelSelectableClass::KeySelectorComponent::setNote (int note)
{
    // A drag calls this for each pointer move; comparing with the last note keeps the test note
    // from starting again while the pointer stays on one key.
    if (note == lastNote || note > 127)
        return;

    lastNote = note;

    for (auto* c : getSelectedStepChannels (getSelection()))
    {
        // Writes only a real change, but the note is played either way.
        if (c->noteNumber.get() != note)
            c->noteNumber = note;

        testChannelNote (*c);
    }

    // The marker's place comes from the channel's note, so it has to be redrawn after the write.
    repaint();

    // The number row for the same value sits beside this one under the same parent, and is told to
    // read the new note at once.
    if (auto* parent = getParentComponent())
        for (auto* child : parent->getChildren())
            if (auto* row = dynamic_cast<PropertyComp*> (child); row != nullptr && row->getPropertyId() == PropertyId ("Note"))
                row->refresh();
}

// A key played on the keyboard sets velocity as well as note. Both are written before the test
// note, which reads them back from the channel.
void StepClipChannelSelectableClass::KeySelectorComponent::handleNoteOn (juce::MidiKeyboardState*, int, int note, float velocity)
{
    // The keyboard gives 0 to 1 and the channel stores 0 to 127, so 0.8 becomes 102.
    const auto newVelocity = juce::roundToInt (velocity * 127.0f);

    for (auto* c : getSelectedStepChannels (getSelection()))
    {
        if (c->noteValue.get() != newVelocity)
            c->noteValue = newVelocity;

        if (c->noteNumber.get() != note)
            c->noteNumber = note;

        testChannelNote (*c);
    }
}

//==============================================================================
juce::String StepClipChannelSelectableClass::getSelectionDescription (const SelectableList& items)
{
    const auto channels = getSelectedStepChannels (items);

    if (channels.isEmpty())
        return {};

    auto text = channels.getFirst()->clip.getName() + "  -  ";

    // Indices count from 0 and the display from 1.
    if (channels.size() == 1)
        return text + withNumbers ("Channel 123", "123", juce::String (channels.getFirst()->getIndex() + 1));

    juce::StringArray numbers;

    // Lists at most four numbers, in selection order: six selected channels may read "Channels 1,
    // 2, 3, 4, ...".
    for (int i = 0; i < juce::jmin (4, channels.size()); ++i)
        numbers.add (juce::String (channels[i]->getIndex() + 1));

    auto list = numbers.joinIntoString (", ");

    if (channels.size() > 4)
        list << ", ...";

    return text + withNumbers ("Channels 1,2,3", "1,2,3", list);
}

bool StepClipChannelSelectableClass::canBeSelectedTogether (Selectable* alreadySelected, Selectable* newObject)
{
    auto* a = dynamic_cast<Channel*> (alreadySelected);
    auto* b = dynamic_cast<Channel*> (newObject);
    // Compares the clips by address. Description, deletion and the panel's edit all rely on this
    // rule, as they look only at the first channel's clip.
    return a != nullptr && b != nullptr && &a->clip == &b->clip;
}

void StepClipChannelSelectableClass::deleteSelected (const SelectableList& items, bool)
{
    const auto channels = getSelectedStepChannels (items);

    if (channels.isEmpty())
        return;

    juce::Array<int> indices;

    // The indices are collected in ascending order before anything is removed, and channels that
    // are no longer in the clip are left out.
    for (auto* c : channels)
        if (const auto index = c->getIndex(); index >= 0)
            indices.addUsingDefaultSort (index);

    // Highest first, so that each index still names the channel it was taken from.
    StepClip::Ptr clip (&channels.getFirst()->clip);

    // With channels 1 and 3 selected, 3 goes first and then 1. The other way round, the old 3
    // would have moved to 2 and the wrong channel would be removed.
    for (int i = indices.size(); --i >= 0;)
        clip->removeChannel (indices.getUnchecked (i));
}

void StepClipChannelSelectableClass::selectOtherObjects (const SelectOtherObjectsParams& params)
{
    const auto channels = getSelectedStepChannels (params.items);

    if (channels.isEmpty() || params.selectionManager == nullptr)
        return;

    auto& first = *channels.getFirst();
    const auto& all = first.clip.getChannels();

    // 0 means the previous channel, 1 the next and 6 all channels of the clip; other relationships
    // leave the selection alone.
    if (params.relationship == 0 || params.relationship == 1)
    {
        // Stops at the ends: the channel before index 0 is index 0 again.
        const auto index = juce::jlimit (0, all.size() - 1, first.getIndex() + (params.relationship == 0 ? -1 : 1));
        params.selectionManager->select (all[index], params.addToSelection);
    }
    else if (params.relationship == 6)
    {
        // Always adds, whatever addToSelection says, since otherwise each channel would replace
        // the one before.
        for (auto* c : all)
            params.selectionManager->select (c, true);
    }
}

//==============================================================================
PropertyCompSet StepClipChannelSelectableClass::createPropertySet (const SelectableList& selection)
{
    // The ids given to the rows below must match those in getProperty() and setProperty(); an
    // unknown id is not reported, it just reads as empty and writes nothing.
    PropertyCompSet set (selection);
    const auto channels = getSelectedStepChannels (selection);
    auto* edit = channels.isEmpty() ? nullptr : &channels.getFirst()->clip.edit;
    const bool single = channels.size() == 1;

    // Makes one number row. Singular and plural tooltips are separate whole strings so that each
    // can be translated as a sentence. Capturing by reference is fine because the lambda is used
    // only within this call.
    auto number = [&] (const char* id, const char* one, const char* several, double minimum, double maximum,
                       NumberComp::TextToValue parser)
    {
        return new NumberPropertyComp (id, single ? TRANS (one) : TRANS (several), selection, true, true, 4.0f, false,
                                       nullptr, true, parser, 0, edit, minimum, maximum, 1.0, 1.0);
    };

    // With one channel this row is 10 columns wide and the Test Note button fills columns 10 to
    // 16; with several the button is left out and the row takes all 16.
    set.addComponent (number ("Note", "Change the MIDI note of the selected channel", "Change the MIDI note of the selected channels",
                              0, 127, &noteTextToValue),
                      0, 0, single ? 10 : 16, 1);

    if (single)
        set.addButton ("Test Note", TRANS ("Test the note"), 3, 10, 0, 6, 1);

    set.addComponent (number ("Velocity", "Change the velocity of the selected channel", "Change the velocity of the selected channels",
                              0, 127, nullptr),
                      0, 1, 16, 1);
    set.addComponent (number ("MIDI Channel", "Change the MIDI channel of the selected channel",
                              "Change the MIDI channel of the selected channels", 1, 16, nullptr),
                      0, 2, 16, 1);
    set.addComponent (new NoteTogglerPropertyComponent (selection), 0, 3, 16, 1);
    set.addComponent (new QuantisationChooserHolder (selection, TRANS ("Groove"),
                                                     TRANS ("The groove template to apply to this channel. Click to change this, or use by dragging the cursor up/down"),
                                                     QuantisationChooserHolder::Mode::groove),
                      0, 4, 8, 1);
    set.addStringProperty ("Name", TRANS ("The display name of the channel"), 8, 4, 8, 1, false, false, 2.5f);

    set.addButton ("Insert New Channel", TRANS ("Inserts a new channel before this one"), 3, 16, 0, 8, 1);
    set.addButton ("Clear Channel", TRANS ("Clear all notes in this channel"), 3, 16, 1, 8, 1);
    set.addButton ("Randomise Channel", TRANS ("Randomise the notes in this channel"), 1, 16, 2, 8, 1);
    set.addComponent (new ShiftNotesPropertyComponent (selection), 16, 3, 8, 1);
    set.addButton ("Set Destination", TRANS ("Automatically route this channel to a plugin"), 3, 16, 4, 8, 1);
    set.addButton ("Delete Channel", single ? TRANS ("Delete this selected channel") : TRANS ("Delete the selected channels"),
                   2, 24, 0, 8, 1);
    // Spans the full 32 columns below the rows and buttons above.
    set.addComponent (new KeySelectorComponent (selection), 0, 5, 32, 3);
    return set;
}

juce::var StepClipChannelSelectableClass::getProperty (const GetPropertyRequest& r)
{
    // Drawn as a menu button.
    if (r.id == PropertyId ("Set Destination"))
        return r.id.getDisplayText() + "<p>";

    // The panel shows the first object's value for the whole selection. Validity is tested before
    // the cast, which would read a deleted object.
    auto* first = r.selection.getFirst();
    auto* channel = Selectable::isSelectableValid (first) ? dynamic_cast<Channel*> (first) : nullptr;

    if (channel == nullptr)
        return {};

    if (r.id == PropertyId ("Note"))
    {
        const auto note = channel->noteNumber.get();
        // Passes a text and a number together: for note 60 the text may be "C3 (60)", while the
        // value stays 60 for the row to work with.
        return makeQuotedTextAndValueVar (getNoteName (note, true) + " (" + juce::String (note) + ")", (float) note);
    }

    if (r.id == PropertyId ("Velocity"))        return channel->noteValue.get();
    if (r.id == PropertyId ("MIDI Channel"))    return channel->channel.get();
    if (r.id == PropertyId ("Name"))            return channel->getNameOrNumber();

    return {};
}

void StepClipChannelSelectableClass::setProperty (const SetPropertyRequest& r)
{
    const auto channels = getSelectedStepChannels (r.selection);
    const auto& id = r.id;

    if (id == PropertyId ("Set Destination"))
    {
        // Handled before the loop, as one menu serves all the channels.
        DestinationSelector::showDestinationMenu (channels);
        return;
    }

    // Typed text and macros bypass the rows' ranges: the values are read and clamped here.
    std::optional<int> number;

    if (id == PropertyId ("Note"))
    {
        // Text may be a note name such as "C3", so it takes the same parser as the row; other
        // values are read as numbers and clamped, 200 to 127.
        if (r.value.isString())
            number = parseNoteText (r.value.toString());
        else if (const auto n = ClipSelectableClass::readNumber (r.value))
            number = juce::jlimit (0, 127, (int) *n);
    }
    else if (id == PropertyId ("Velocity") || id == PropertyId ("MIDI Channel"))
    {
        // MIDI channels start at 1, so 0 becomes 1 here, while a velocity of 0 is kept.
        if (const auto n = ClipSelectableClass::readNumber (r.value))
            number = id == PropertyId ("Velocity") ? juce::jlimit (0, 127, (int) *n) : juce::jlimit (1, 16, (int) *n);
    }

    for (auto* c : channels)
    {
        // Tested again on each pass, since handling an earlier channel may have deleted this one.
        if (! Selectable::isSelectableValid (c))
            continue;

        c->clip.edit.startUndoTransactionTimer();

        if (id == PropertyId ("Note"))
        {
            if (number)
            {
                c->noteNumber = *number;
                c->markChanged();
            }
        }
        else if (id == PropertyId ("Test Note"))
        {
            testChannelNote (*c);
        }
        else if (id == PropertyId ("Velocity"))
        {
            if (number)
                c->noteValue = *number;
        }
        else if (id == PropertyId ("MIDI Channel"))
        {
            if (number)
                c->channel = *number;
        }
        else if (id == PropertyId ("Name"))
        {
            // Trimmed before it is cut, so that leading spaces do not use up the 32 characters.
            c->name = r.value.toString().trim().substring (0, 32);
            c->markChanged();
        }
        else if (id == PropertyId ("Clear Channel"))
        {
            forEachPattern (*c, [] (StepClip::Pattern& p, int index) { p.clearChannel (index); });
        }
        else if (id == PropertyId ("Randomise Channel"))
        {
            forEachPattern (*c, [] (StepClip::Pattern& p, int index) { p.randomiseChannel (index); });
        }
        else if (id == PropertyId ("Shift Notes"))
        {
            const bool later = (bool) r.value;
            forEachPattern (*c, [later] (StepClip::Pattern& p, int index) { p.shiftChannel (index, later); });
        }
        else if (id == PropertyId ("Note On Every"))
        {
            // An interval below 1 becomes 1, so the pattern never gets zero or a negative step.
            const int interval = juce::jmax (1, (int) r.value);
            forEachPattern (*c, [interval] (StepClip::Pattern& p, int index) { p.setStepsAtInterval (index, interval); });
        }
        else if (id == PropertyId ("Insert New Channel"))
        {
            // The index is read on each pass, so with several channels it already counts those
            // inserted before.
            c->clip.insertNewChannel (c->getIndex());
        }
        else if (id == PropertyId ("Delete Channel"))
        {
            // Removes the whole selection in one call, so the loop must end here: the remaining
            // entries of channels may point to deleted objects.
            deleteSelected (r.selection, false);
            return;
        }
    }
}
