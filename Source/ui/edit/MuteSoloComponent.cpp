/*
 * Shows a track's mute and solo state and turns clicks into changes of it. The track's flags, the
 * flash phase and the hover flags are boiled down to one display state, and a repaint follows only
 * when that differs from the last. Two shapes laid out on resizing serve painting, hovering and
 * hit testing alike, so what is drawn and what is clickable agree. A click changes the track
 * alone; the picture follows when the state is next read, at the latest on the next flash tick.
 */
#include "MuteSoloComponent.h"
#include "EditDrawing.h"
#include "../ColourVariables.h"
#include "../FervalineLookAndFeelMethods.h"
#include "../RenderingHelpers.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_MuteSoloStateFlags.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_MenuModel.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;

MuteSoloComponent::MuteSoloComponent (Track& t)
    : track (&t)
{
    setOwnerComponent (this);

    addParameter (TRANS ("Mute"), 1100);
    addParameter (TRANS ("Solo"), 1200);

    // The flasher base has registered by now, so the clock exists and its phase can be read. It is
    // taken before the first update, which would otherwise work from the default phase and start
    // out of step.
    flashOn = getCurrentFlashState();
    updateMuteSoloState();
}

MuteSoloComponent::~MuteSoloComponent() = default;

juce::String MuteSoloComponent::getAssignableName()
{
    return getTrackPrefix (*track) + TRANS ("Mute/Solo");
}

juce::String MuteSoloComponent::getTooltip()
{
    return TRANS ("Mutes/solos this track (right-click for more options)") + "$muteandsolo";
}

void MuteSoloComponent::setFlashState (bool on)
{
    flashOn = on;
    updateMuteSoloState();
}

void MuteSoloComponent::updateMuteSoloState()
{
    auto s = MuteSoloDisplayState::compute (getMuteSoloStateFlags (*track), flashOn, mouseOverMute, mouseOverSolo);

    // Flash ticks arrive here for every control, so this comparison spares those with nothing
    // blinking a repaint on each tick.
    if (s != displayState)
    {
        displayState = s;
        repaint();
    }
}

//==============================================================================
void MuteSoloComponent::layoutButtonShapes (juce::Path& mute, juce::Path& solo)
{
    createMuteSoloButtonShapes (mute, solo, 5.0f, getLocalBounds());
}

// Prepares all geometry once, so that painting only fills finished paths. The text boxes, outlines
// and hit areas all derive from the two shapes, so a subclass that overrides layoutButtonShapes
// moves them together.
void MuteSoloComponent::resized()
{
    // Emptied first because a layout may append to the paths, which would leave the shapes of the
    // old size in place.
    mutePath.clear();
    soloPath.clear();
    layoutButtonShapes (mutePath, soloPath);

    muteTextArea = mutePath.getBounds().getSmallestIntegerContainer().translated (1, 0);
    soloTextArea = soloPath.getBounds().getSmallestIntegerContainer().translated (1, 0);

    const juce::PathStrokeType thin (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
    muteOutline.clear();
    soloOutline.clear();
    thin.createStrokedPath (muteOutline, mutePath);
    thin.createStrokedPath (soloOutline, soloPath);

    const auto w = (float) getWidth(), h = (float) getHeight();
    // Two diagonals kept 2 pixels from the edges, turned into a fillable shape 3 pixels wide. At
    // 40 by 30 they run from (2, 2) to (38, 28) and from (38, 2) to (2, 28).
    juce::Path cross;
    cross.startNewSubPath (2.0f, 2.0f);
    cross.lineTo (w - 2.0f, h - 2.0f);
    cross.startNewSubPath (w - 2.0f, 2.0f);
    cross.lineTo (2.0f, h - 2.0f);
    crossPath.clear();
    juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt).createStrokedPath (crossPath, cross);

    // The letters take 99% of the solo box's height, up to 20: a box 10 high gives 9.9, one 30
    // high gives 20. The lower limit keeps the font height above zero when the shape is empty.
    juce::Font font (juce::Font::getDefaultSansSerifFontName(), "Bold",
                     juce::jlimit (0.1f, 10000.0f, juce::jmin (0.99f * (float) soloTextArea.getHeight(), 20.0f)));

    auto fit = [&font] (juce::GlyphArrangement& glyphs, const juce::String& text, juce::Rectangle<int> area)
    {
        glyphs.clear();
        glyphs.addFittedText (font, text, (float) area.getX(), (float) area.getY(), (float) area.getWidth(),
                              (float) area.getHeight(), juce::Justification::centred, 1, 0.0f);
    };

    fit (muteGlyphs, "M", muteTextArea);
    fit (soloGlyphs, "S", soloTextArea);
    // Both solo texts are laid out in advance, so switching isolate on or off needs a repaint but
    // no new layout.
    fit (isolateGlyphs, "SI", soloTextArea);
}

void MuteSoloComponent::paintOverChildren (juce::Graphics& g)
{
    auto area = getLocalBounds().toFloat();
    // Cuts the top half off, which leaves the lower half in area for the solo indicator.
    auto top = area.removeFromTop (area.getHeight() / 2.0f);

    if (auto* lf = EditDrawing::findLookAndFeel (*this))
    {
        lf->drawMuteSoloIndicator (g, top, mutePath, muteOutline, displayState.muteFill, displayState.muteLit);
        lf->drawLowerIndicator (g, area, soloPath, soloOutline, displayState.soloFill, displayState.soloLit);
    }
    else
    {
        // Without the application's look: the shapes filled as the lamps would show them.
        g.setColour (displayState.muteFill.withMultipliedAlpha (displayState.muteLit ? 0.8f : 0.02f));
        g.fillPath (mutePath);
        g.setColour (displayState.soloFill.withMultipliedAlpha (displayState.soloLit ? 0.8f : 0.02f));
        g.fillPath (soloPath);
    }

    g.setColour (displayState.muteText);
    muteGlyphs.draw (g);
    g.setColour (displayState.soloText);
    (displayState.soloIsolate ? isolateGlyphs : soloGlyphs).draw (g);

    if (! track->isAudibleCached() && ! g.getClipBounds().isEmpty())
    {
        g.setColour (muteButton.withAlpha (0.6f));
        g.fillPath (crossPath);
    }

    // Drawn last so that it lies over the buttons, the letters and the cross.
    paintOverlay (g, getLocalBounds());
}

//==============================================================================
bool MuteSoloComponent::hitTest (int x, int y)
{
    auto p = juce::Point<int> (x, y).toFloat();
    return mutePath.contains (p) || soloPath.contains (p);
}

void MuteSoloComponent::mouseMove (const juce::MouseEvent& e)
{
    auto p = e.position;
    // Exit events come through here too; a position outside the bounds clears both hover flags.
    const bool inside = getLocalBounds().contains (e.getPosition());
    const bool overSolo = inside && soloPath.contains (p);
    const bool overMute = inside && mutePath.contains (p);

    if (overSolo != mouseOverSolo || overMute != mouseOverMute)
    {
        mouseOverSolo = overSolo;
        mouseOverMute = overMute;
        updateMuteSoloState();
    }
}

void MuteSoloComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;

    // Solo is tested first, so it wins wherever the two shapes overlap.
    if (soloPath.contains (e.position))
        clickSolo (e.mods);
    else if (mutePath.contains (e.position))
        track->setMute (! track->isMuted (false));
}

void MuteSoloComponent::clickSolo (const juce::ModifierKeys& mods)
{
    // Alt is looked at before the other modifiers, so Alt with Shift still toggles isolate and
    // leaves the solo alone.
    if (mods.isAltDown())
    {
        track->setSoloIsolate (! track->isSoloIsolate (false));
        return;
    }

    const auto behaviour = GlobalFunctions::getUserSetting (SettingKeys::soloBehavior).toString().getIntValue();
    const bool shiftOrCtrl = mods.isShiftDown() || mods.isCtrlDown();
    // With the setting at 0 a plain click toggles and Shift or Ctrl solos exclusively; any other
    // value swaps the two.
    const bool exclusive = behaviour != 0 ? ! shiftOrCtrl : shiftOrCtrl;

    // An exclusive click on a track that is already soloed takes the other branch: it switches
    // this solo off and leaves the other tracks' solos as they are.
    if (exclusive && ! track->isSolo (false))
    {
        for (auto* t : collectAllTracks (track->edit))
            if (t != track)
                t->setSolo (false);

        track->setSolo (true);
    }
    else
    {
        track->setSolo (! track->isSolo (false));
    }
}

void MuteSoloComponent::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        showMenu();
}

void MuteSoloComponent::showMenu()
{
    auto& edit = track->edit;
    MenuModel m;
    m.addItem (1, TRANS ("Solo"), true, track->isSolo (false));
    m.addItem (2, TRANS ("Solo isolate"), true, track->isSoloIsolate (false));
    m.addItem (3, TRANS ("Mute"), true, track->isMuted (false));
    m.addSeparator();
    // Enabled only while the edit has a soloed, muted or isolated track to reset.
    m.addItem (4, TRANS ("Reset all muted/soloed tracks"),
               edit.areAnyTracksSolo() || edit.areAnyTracksMuted() || edit.areAnyTracksSoloIsolate());

    // The menu runs a loop of its own: the row, and this control with it, may be gone after it.
    Track::Ptr t (track);
    juce::Component::SafePointer<MuteSoloComponent> self (this);
    const auto result = ApplicationServices::get().runMenu (m);

    // The counted pointer keeps the track object alive through the menu, but the track may have
    // left the edit meanwhile; it is then left unchanged.
    if (! edit.containsTrack (t.get()))
        return;

    switch (result)
    {
        // Toggles from the state at this moment, which may differ from the tick shown when the
        // menu opened.
        case 1: t->setSolo (! t->isSolo (false)); break;
        case 2: t->setSoloIsolate (! t->isSoloIsolate (false)); break;
        case 3: t->setMute (! t->isMuted (false)); break;

        case 4:
            for (auto* other : collectAllTracks (edit))
            {
                other->setSolo (false);
                other->setSoloIsolate (false);
                other->setMute (false);
            }
            break;

        default: break;
    }

    // The safe pointer turns null if the control was deleted during the menu, so no member is
    // touched before this check.
    if (self != nullptr)
        self->updateMuteSoloState();
}
