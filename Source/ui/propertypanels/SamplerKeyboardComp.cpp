/*
 * Turns mouse presses and file drags over a strip of 128 keys into notes and new sounds on a
 * sampler. Presses run through playKey, which releases the old key and starts the new one; drags
 * set dragKey, and updateHoverKeys works out from it and Shift which keys to light. Both paths end
 * in setShownKeys, whose set is what paint draws as held. dropFile reads the lit range, so it must
 * run before endDrag clears it. The sampler can disappear at any time, so it is fetched and tested
 * for null at each use.
 */
#include "SamplerKeyboardComp.h"
#include "SamplerImport.h"

#include "ui/mainwindow/EditTab.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/loops/fervaline_LoopInfo.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/utilities/fervaline_FileDragList.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    // Semitone offsets from the C that starts an octave, in ascending order; getNoteAt and paint
    // both index these tables.
    constexpr int whiteKeys[] = { 0, 2, 4, 5, 7, 9, 11 };
    constexpr int blackKeys[] = { 1, 3, 6, 8, 10 };
}

//==============================================================================
SamplerKeyboardComp::SamplerKeyboardComp (SamplerFilter* s)
    : sampler (s)
{
}

SamplerKeyboardComp::~SamplerKeyboardComp()
{
    stopTimer();

    // No mouseUp will arrive once the component is gone, so a key still held is released here.
    if (playedKey >= 0)
        if (auto* s = sampler.get())
            s->playNotes ({});
}

juce::String SamplerKeyboardComp::getTooltip()
{
    return TRANS ("Click the keys to try out the sampled sounds");
}

int SamplerKeyboardComp::getNoteAt (juce::Point<int> p) const
{
    const auto w = getWidth();

    // The width is tested before it is used as a divisor below.
    if (w <= 0 || ! getLocalBounds().contains (p))
        return -1;

    // The width is shared by 128 notes, so an octave takes 12/128 of it. At width 1280 that is 120
    // pixels: x = 250 falls in octave 2, 10 pixels in, which gives note 25 in the upper half and
    // 24 in the lower.
    const auto octaveWidth = w * 12.0 / 128.0;
    const auto octave = (int) (p.x / octaveWidth);
    const auto within = (p.x - octave * octaveWidth) / octaveWidth;

    // Each half splits the octave evenly, into five or seven parts. The limits keep the table
    // index valid if rounding puts the fraction slightly outside 0 to 1.
    const auto note = p.y < getHeight() / 2
                        ? blackKeys[juce::jlimit (0, 4, (int) (within * 5.0))]
                        : whiteKeys[juce::jlimit (0, 6, (int) (within * 7.0))];

    // The last octave begins at 120 and is cut short by the edge. At width 1280, x = 1279 in the
    // upper half gives 120 + 8 = 128, which is brought back to 127.
    return juce::jlimit (0, 127, note + 12 * octave);
}

float SamplerKeyboardComp::getNoteCentreX (int note) const
{
    // The second term is half a key's width: at width 1280, note 60 starts at 600 and its centre
    // is 605.
    return (float) note * (float) getWidth() / 128.0f + (float) getWidth() / 256.0f;
}

void SamplerKeyboardComp::setShownKeys (const juce::BigInteger& keys)
{
    // The drag timer calls this repeatedly with the same keys; comparing first avoids a repaint on
    // each tick.
    if (keys != shownKeys)
    {
        shownKeys = keys;
        repaint();
    }
}

//==============================================================================
void SamplerKeyboardComp::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.fillAll (juce::Colours::white.withAlpha (0.5f));
    g.setFont ((float) h * 0.25f);

    const auto blackWidth = juce::jmax (2, w / 128 + 1);
    const auto blackHeight = (float) h * 0.6f;
    float x0 = 0.0f;

    // Eleven octaves are drawn; the last runs from 120 to 131, so its end lies past the right
    // edge.
    for (int o = 0; o < 128; o += 12)
    {
        const auto x1 = (float) (o + 12) * (float) w / 128.0f;
        const auto whiteWidth = (x1 - x0) / 7.0f;

        // White keys are equal sevenths of the octave and are drawn first, so that the black keys
        // lie on top of them.
        for (int i = 0; i < 7; ++i)
        {
            const auto x = x0 + (float) i * whiteWidth;

            if (shownKeys[o + whiteKeys[i]])
            {
                g.setColour (heldKeyColour);
                g.fillRect (x, 1.0f, whiteWidth, (float) h - 2.0f);
            }

            g.setColour (juce::Colour (0xff808080));
            g.drawVerticalLine ((int) x, 0.0f, (float) h);
        }

        for (auto b : blackKeys)
        {
            const auto note = o + b;

            // The offsets ascend, so the first one past 127 ends the octave: in the last, 126 is
            // drawn and 128 stops the loop.
            if (note > 127)
                break;

            const juce::Rectangle<float> r ((float) note * (float) w / 128.0f, 0.0f, (float) blackWidth, blackHeight);

            // A held black key is filled in the held colour and outlined, so its edge still shows
            // against the white keys.
            if (shownKeys[note])
            {
                g.setColour (heldKeyColour);
                g.fillRect (r);
                g.setColour (blackKeyColour);
                g.drawRect (r);
            }
            else
            {
                g.setColour (blackKeyColour);
                g.fillRect (r);
            }
        }

        g.setColour (juce::Colours::black);
        g.drawSingleLineText (juce::MidiMessage::getMidiNoteName (o, true, true, GlobalFunctions::getMiddleCOctave()),
                              (int) x0 + 1, juce::roundToInt ((float) h * 0.95f));
        x0 = x1;
    }
}

//==============================================================================
void SamplerKeyboardComp::mouseDown (const juce::MouseEvent& e)
{
    mouseDrag (e);
}

void SamplerKeyboardComp::mouseDrag (const juce::MouseEvent& e)
{
    // Leaving the component while dragging gives -1, which releases the key; coming back in plays
    // again.
    playKey (getNoteAt (e.getPosition()));
}

void SamplerKeyboardComp::mouseUp (const juce::MouseEvent&)
{
    if (playedKey >= 0)
    {
        if (auto* s = sampler.get())
            s->playNotes ({});

        // Reset even when the sampler has gone, so that the next press is not taken for a repeat
        // of this key.
        playedKey = -1;
    }

    setShownKeys ({});
}

void SamplerKeyboardComp::playKey (int key)
{
    // Drag events within one key stop here; otherwise each small movement would strike the note
    // again.
    if (key == playedKey)
        return;

    auto* s = sampler.get();

    if (playedKey >= 0 && s != nullptr)
        s->playNotes ({});

    playedKey = key;
    juce::BigInteger keys;

    // The key lights up even without a sampler; only the sound depends on it.
    if (key >= 0)
    {
        keys.setBit (key);

        if (s != nullptr)
        {
            s->playNotes (keys);
            warnIfNotHeard();
        }
    }

    setShownKeys (keys);
}

void SamplerKeyboardComp::warnIfNotHeard()
{
    // A stopped transport may not be feeding the sampler's track: the edit view then warns
    // at the track, as for notes played in from a device.
    auto* s = sampler.get();
    auto* tab = findParentComponentOfClass<EditTab>();

    // Outside an EditTab, or without a transport, there is nothing to judge by, so no warning is
    // given.
    if (s == nullptr || tab == nullptr || tab->getTransport() == nullptr || tab->getTransport()->isPlaying())
        return;

    if (auto* track = s->edit.findTrackFor (s))
        s->edit.callListeners (0, track);
}

//==============================================================================
void SamplerKeyboardComp::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    // Shift matters only during a file drag, recognised by a key under the mouse or a running
    // timer.
    if (dragKey < 0 && ! isTimerRunning())
        return;

    anchorKey = mods.isShiftDown() ? dragKey : -1;
    updateHoverKeys();
}

bool SamplerKeyboardComp::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only the first file counts, here and in filesDropped, which relies on this check for a list
    // that is not empty.
    return sampler.get() != nullptr && ! files.isEmpty() && isReadableAudioFile (juce::File (files[0]));
}

void SamplerKeyboardComp::fileDragMove (const juce::StringArray&, int x, int y)   { dragMovedTo ({ x, y }); }
void SamplerKeyboardComp::fileDragExit (const juce::StringArray&)                 { endDrag(); }

void SamplerKeyboardComp::filesDropped (const juce::StringArray& files, int x, int y)
{
    dropFile (juce::File (files[0]), { x, y });
}

bool SamplerKeyboardComp::isInterestedInDragSource (const SourceDetails& details)
{
    return sampler.get() != nullptr && FileDragList::getFromDragSource (details) != nullptr;
}

void SamplerKeyboardComp::itemDragMove (const SourceDetails& details)   { dragMovedTo (details.localPosition); }
void SamplerKeyboardComp::itemDragExit (const SourceDetails&)           { endDrag(); }

void SamplerKeyboardComp::itemDropped (const SourceDetails& details)
{
    // dropFile ends the drag itself; an empty list has to end it here, or the timer would go on
    // running.
    if (auto list = FileDragList::getFromDragSource (details); list != nullptr && ! list->files.isEmpty())
        dropFile (list->files.getFirst(), details.localPosition);
    else
        endDrag();
}

void SamplerKeyboardComp::dragMovedTo (juce::Point<int> p)
{
    // The timer picks up a change of Shift while the mouse rests; each move restarts its 100 ms.
    startTimer (100);
    dragKey = getNoteAt (p);
    updateHoverKeys();
}

void SamplerKeyboardComp::timerCallback()
{
    updateHoverKeys();
}

void SamplerKeyboardComp::updateHoverKeys()
{
    hoverKeys.clear();
    const auto shift = juce::ModifierKeys::getCurrentModifiers().isShiftDown();

    // Covers Shift already being down when the drag first reaches a key.
    if (shift && anchorKey < 0)
        anchorKey = dragKey;

    if (shift && anchorKey >= 0 && dragKey >= 0)
    {
        // The range includes both ends, whichever way the drag went: anchor 64 and key 60 give
        // start 60 and count 5, keys 60 to 64.
        hoverKeys.setRange (juce::jmin (anchorKey, dragKey), std::abs (anchorKey - dragKey) + 1, true);
    }
    else
    {
        // While Shift stays down the anchor survives a moment with no key under the mouse.
        if (! shift)
            anchorKey = -1;

        if (dragKey >= 0)
            hoverKeys.setBit (dragKey);
    }

    setShownKeys (hoverKeys);
}

void SamplerKeyboardComp::endDrag()
{
    stopTimer();
    hoverKeys.clear();
    dragKey = anchorKey = -1;
    setShownKeys ({});
}

bool SamplerKeyboardComp::dropFile (const juce::File& file, juce::Point<int> p)
{
    auto lo = hoverKeys.findNextSetBit (0), hi = hoverKeys.getHighestBit();

    if (lo < 0)
        lo = hi = getNoteAt (p);

    auto* s = sampler.get();
    auto added = false;

    // The range is tested before the import, so a drop outside the keys adds nothing to the
    // sampler.
    if (s != nullptr && lo >= 0 && importFileIntoSampler (*s, file, this))
    {
        auto root = LoopInfo (file).getRootNote();

        // Halves round down: keys 60 to 63 get root 61.
        if (root < 0)
            root = lo + (hi - lo) / 2;

        // Relies on the import having put the new sound last in the sampler's list.
        s->setSoundKeyRange (s->getNumSounds() - 1, root, lo, hi);
        added = true;
    }

    endDrag();
    return added;
}
