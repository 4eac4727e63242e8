/*
 * Builds the takes menu of a clip and carries out the chosen entry. clicked runs the menu from
 * createMenu and hands the answer to performMenuItem; the two agree through the ids, where take
 * index i is item i + 1, the fixed commands start at 10000 and 0 means that nothing was chosen.
 * Comps travel over the clipboard as XML: copying wraps one TAKE tree in a tree of the clipboard
 * type, and pasting checks both before handing the take to the comp manager.
 */
#include "TakesButton.h"
#include "AudioCompFromClips.h"
#include "StripComponent.h"

#include "../../ColourVariables.h"

#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/clips/fervaline_MidiCompManager.h>
#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/model/clips/fervaline_WaveCompManager.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    // Gives null for a clip that is neither wave nor MIDI; createMenu then counts all its
    // descriptions as plain takes.
    CompManager* findCompManager (Clip& c)
    {
        if (auto* wave = dynamic_cast<WaveAudioClip*> (&c))
            return wave->getCompManager();

        if (auto* midi = dynamic_cast<MidiClip*> (&c))
            return midi->getCompManager();

        return nullptr;
    }

    // Looks without creating the clipboard, so that merely building a menu does not bring one into
    // being.
    bool clipboardHoldsComp()
    {
        auto* clipboard = Clipboard::getInstanceWithoutCreating();
        return clipboard != nullptr && clipboard->hasContentOfType (WaveCompManager::clipboardType.toString().toRawUTF8());
    }
}

TakesButton::TakesButton (StripComponent& s)
    : juce::Button ({}), strip (s)
{
    setWantsKeyboardFocus (false);
    setTooltip (TRANS ("Click to select one of the alternative takes") + "...$multipletakesbutton$");
}

TakesButton::~TakesButton() = default;

void TakesButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (light.withAlpha (0.3f));
    g.fillRect (getLocalBounds());

    g.setColour (dark.withAlpha (isMouseOver || isButtonDown ? 1.0f : 0.6f));
    g.drawRect (getLocalBounds().toFloat(), 1.0f);
    g.fillRect (w * 0.5f - 1.0f, 3.0f, 2.0f, h - 6.0f);
    g.fillRect (3.0f, h * 0.5f - 1.0f, w - 6.0f, 2.0f);
}

MenuModel TakesButton::createMenu (Clip& clip)
{
    const auto descriptions = clip.getTakeDescriptions();
    const bool isComp = clip.isCurrentTakeComp();
    const bool isWave = dynamic_cast<WaveAudioClip*> (&clip) != nullptr;
    const bool isMidi = dynamic_cast<MidiClip*> (&clip) != nullptr;
    auto* comps = findCompManager (clip);
    // Comps follow the plain takes in the list, so the index of the first comp is also the number
    // of plain takes: with 3 takes and 2 comps it is 3, and the dividing line goes in after item
    // 3.
    const int numPlainTakes = comps != nullptr ? comps->findIndexOfFirstComp() : descriptions.size();

    MenuModel m;

    // While a comp is current the same operation is offered further down as "Flatten current
    // comp"; performMenuItem treats both ids alike.
    if (! isComp)
    {
        m.addItem (deleteUnusedTakesId, TRANS ("Delete unused takes"));
        m.addSeparator();
    }

    for (int i = 0; i < descriptions.size(); ++i)
    {
        m.addItem (i + 1, descriptions[i], true, i == clip.getCurrentTake());

        // Plain takes above the line, comps below.
        if (i + 1 == numPlainTakes && i + 1 < descriptions.size())
            m.addSeparator();
    }

    if (numPlainTakes > 0)
    {
        // Keeps two separators from following each other when the menu so far already ends with
        // one.
        if (! m.endsWithSeparator())
            m.addSeparator();

        m.addItem (showTakesId, (clip.isShowingTakes() ? TRANS ("Hide") : TRANS ("Show")) + " " + TRANS ("takes"));
        m.addItem (unpackId, TRANS ("Unpack to new tracks"));

        if (isMidi)
        {
            MenuModel sub;
            sub.addItem (createAudioCompId, TRANS ("Create a new audio comp clip"));
            sub.addItem (replaceWithAudioCompId, TRANS ("Replace with a new audio comp clip"));
            m.addSubMenu (TRANS ("Create audio comp"), sub);
        }

        if (isComp)
        {
            m.addItem (flattenId, TRANS ("Flatten current comp"));

            if (isWave)
            {
                m.addSeparator();
                m.addItem (copyCompId, TRANS ("Copy comp to clipboard"));
            }
        }

        if (isWave && clipboardHoldsComp())
        {
            // For a current comp the line before the copy entry already sets this group apart.
            if (! isComp)
                m.addSeparator();

            m.addItem (pasteCompId, TRANS ("Paste comp from clipboard"));
        }
    }

    return m;
}

// A clip that is not a wave clip, has no comp manager or has no active take tree ends up with an
// invalid tree and returns false before the clipboard is touched, so its earlier content survives.
bool TakesButton::copyCompToClipboard (Clip& clip)
{
    auto* wave = dynamic_cast<WaveAudioClip*> (&clip);
    auto* comps = wave != nullptr ? wave->getCompManager() : nullptr;
    auto take = comps != nullptr ? comps->getActiveTakeTree() : juce::ValueTree();

    if (! take.isValid())
        return false;

    juce::ValueTree entry (WaveCompManager::clipboardType);
    entry.setProperty ("name", TRANS ("Audio Comp"), nullptr);
    // A ValueTree can have only one parent, so a copy goes into the entry and the clip's own take
    // stays where it is.
    entry.appendChild (take.createCopy(), nullptr);

    auto& clipboard = *Clipboard::getInstance();
    clipboard.clear();

    if (auto xml = entry.createXml())
        clipboard.addEntry (*xml);

    return true;
}

// Returns false silently when there is no comp manager, no clipboard or no entry. The warning is
// kept for an entry that is there but gives no comp, be it of another type, without a TAKE child
// or turned down by pasteComp. Only the first entry is looked at.
bool TakesButton::pasteCompFromClipboard (Clip& clip)
{
    auto* wave = dynamic_cast<WaveAudioClip*> (&clip);
    auto* comps = wave != nullptr ? wave->getCompManager() : nullptr;
    auto* clipboard = Clipboard::getInstanceWithoutCreating();

    if (comps == nullptr || clipboard == nullptr || clipboard->getNumEntries() == 0)
        return false;

    juce::ValueTree pasted;

    if (auto* entry = clipboard->getEntry (0))
    {
        auto tree = juce::ValueTree::fromXml (*entry);
        auto take = tree.getChildWithName ("TAKE");

        if (tree.hasType (WaveCompManager::clipboardType) && take.isValid())
            pasted = comps->pasteComp (take);
    }

    if (pasted.isValid())
        return true;

    ApplicationServices::get().showWarningMessage (TRANS ("Unable to Paste Comp"),
                                                   TRANS ("No valid comp data was found, please try copying the comp again"));
    return false;
}

// The strip may be null; it is needed only to refresh the notes. Ids that match no branch do
// nothing.
void TakesButton::performMenuItem (int result, Clip& clip, EditViewState& view, StripComponent* strip)
{
    const bool isComp = clip.isCurrentTakeComp();
    const int numTakes = clip.getTakeDescriptions().size();

    // Flattening is accepted only while a comp is current, as createMenu offers it.
    if (result == deleteUnusedTakesId || (result == flattenId && isComp))
    {
        clip.deleteAllUnusedTakes (view, true, true);

        // With the last take gone the clip is shown as an ordinary one again, so the strip
        // refreshes its note display.
        if (! clip.hasAnyTakes() && strip != nullptr)
            strip->updateNoteDisplay();
    }
    else if (result >= 1 && result <= numTakes)
    {
        // Item ids are one above the take index: answer 3 selects take 2.
        clip.setCurrentTake (result - 1);
    }
    else if (result == showTakesId)
    {
        clip.setShowingTakes (view, ! clip.isShowingTakes());
    }
    else if (result == unpackId)
    {
        clip.unpackTakes (view, true);
    }
    else if (result == createAudioCompId || result == replaceWithAudioCompId)
    {
        if (auto* midi = dynamic_cast<MidiClip*> (&clip))
            createAudioCompFromMidiTakes (result == replaceWithAudioCompId, view, *midi);
    }
    else if (result == copyCompId)
    {
        copyCompToClipboard (clip);
    }
    else if (result == pasteCompId)
    {
        pasteCompFromClipboard (clip);
    }
}

void TakesButton::clicked()
{
    // The counted pointer keeps the clip object alive while the menu is open, so it can still be
    // asked for its track afterwards.
    Clip::Ptr clip (&strip.getClip());

    if (strip.getEditViewState() == nullptr)
        return;

    juce::Component::SafePointer<StripComponent> safeStrip (&strip);
    const int result = ApplicationServices::get().runMenu (createMenu (*clip));

    // The menu runs modally: the clip (or its strip) may have gone meanwhile, and then nothing
    // happens.
    if (result == 0 || safeStrip == nullptr || clip->getClipTrack() == nullptr)
        return;

    // Asked for anew, since the strip may have left its lane while the menu was open.
    if (auto* view = safeStrip->getEditViewState())
        performMenuItem (result, *clip, *view, safeStrip.getComponent());
}
