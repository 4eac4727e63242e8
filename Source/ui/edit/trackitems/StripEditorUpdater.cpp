/*
 * Keeps one shared, reference-counted copy of the step-clip view state (velocity visibility and
 * height) for its users. The first acquire loads it from the user settings into a ValueTree,
 * changes to that tree refresh the cached values and notify the listeners, and the last release
 * writes it back if it differs. Each acquire must be paired with one release.
 */
#include "StripEditorUpdater.h"
#include "../../../misc/UserSettings.h"

#include <fervaline_engine/utilities/fervaline_Identifiers.h>

namespace IDs = fervaline_engine::IDs;

namespace
{
    // Both this pointer and numUsers are read and written under usersLock.
    StripEditorUpdater* sharedUpdater = nullptr;
    int numUsers = 0;
    juce::SpinLock usersLock;

    const juce::String& settingName()
    {
        static const juce::String name (IDs::STEPCLIPVIEWSTATE.toString());
        return name;
    }

    /** The stored share, or the default for anything that is not a plain finite number (the
        settings file is the user's to edit). */
    float parseHeight (const juce::var& v)
    {
        if (v.isVoid())
            return StripEditorUpdater::defaultVelocityHeight;

        double d = StripEditorUpdater::defaultVelocityHeight;

        if (v.isString())
        {
            auto text = v.toString().trim();

            // Text such as "abc" would otherwise parse as 0 and be clamped to the minimum instead
            // of giving the default. Values loaded from XML arrive as strings, so this is the
            // usual path after a restart.
            if (text.isEmpty() || ! text.containsOnly ("0123456789.-+eE"))
                return StripEditorUpdater::defaultVelocityHeight;

            d = text.getDoubleValue();
        }
        else if (v.isDouble() || v.isInt() || v.isInt64())
        {
            d = (double) v;
        }

        // Allowed characters can still overflow: "1e999" becomes infinity and gives the default,
        // not the maximum.
        if (! std::isfinite (d))
            return StripEditorUpdater::defaultVelocityHeight;

        return juce::jlimit (StripEditorUpdater::minVelocityHeight, StripEditorUpdater::maxVelocityHeight, (float) d);
    }
}

//==============================================================================
StripEditorUpdater& StripEditorUpdater::acquire()
{
    const juce::SpinLock::ScopedLockType sl (usersLock);

    if (numUsers++ == 0)
        sharedUpdater = new StripEditorUpdater();

    return *sharedUpdater;
}

void StripEditorUpdater::release()
{
    // Declared outside the locked block so that the object is deleted after the lock is released;
    // its destructor reads and writes settings, which is too long to hold a spin lock.
    std::unique_ptr<StripEditorUpdater> last;

    {
        const juce::SpinLock::ScopedLockType sl (usersLock);
        jassert (numUsers > 0);

        if (numUsers > 0 && --numUsers == 0)
        {
            last.reset (sharedUpdater);
            sharedUpdater = nullptr;
        }
    }
}

StripEditorUpdater* StripEditorUpdater::getInstanceIfExists()
{
    const juce::SpinLock::ScopedLockType sl (usersLock);
    return sharedUpdater;
}

void StripEditorUpdater::toggleVelocityVisible()
{
    // While strips live the tree is the truth: a write to the settings would be overwritten
    // when the last strip stores the tree.
    if (auto* live = getInstanceIfExists())
    {
        live->setVelocityVisible (! live->isVelocityVisible());
        return;
    }

    auto& settings = *UserSettings::getInstance();
    auto xml = settings.getSettingXmlCopyByName (settingName());

    // With nothing stored, the attribute reads as false, so the first toggle turns it on.
    if (xml == nullptr || ! xml->hasTagName (settingName()))
        xml = std::make_unique<juce::XmlElement> (settingName());

    xml->setAttribute (IDs::stepVelocityVisible, ! xml->getBoolAttribute (IDs::stepVelocityVisible));
    settings.setSettingXmlByName (settingName(), *xml);
}

//==============================================================================
StripEditorUpdater::StripEditorUpdater()
{
    if (auto xml = UserSettings::getInstance()->getSettingXmlCopyByName (settingName()))
        if (xml->hasTagName (settingName()))
            tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid() || ! tree.hasType (IDs::STEPCLIPVIEWSTATE))
        tree = juce::ValueTree (IDs::STEPCLIPVIEWSTATE);

    velocityVisible.referTo (tree, IDs::stepVelocityVisible, nullptr, false);
    velocityHeight.referTo (tree, IDs::stepVelocityHeight, nullptr, defaultVelocityHeight);
    // The cached values are filled before listening starts, so they are valid from the first use.
    readValues();
    tree.addListener (this);
}

StripEditorUpdater::~StripEditorUpdater()
{
    tree.removeListener (this);

    // Not made again for this at shut-down; and an unchanged state is not written (a write
    // marks the settings file for saving).
    auto* settings = UserSettings::getInstanceWithoutCreating();
    auto xml = tree.createXml();

    if (settings == nullptr || xml == nullptr)
        return;

    auto stored = settings->getSettingXmlCopyByName (settingName());

    // The false makes attribute order count, so a mere reordering is also written.
    if (stored == nullptr || ! stored->isEquivalentTo (xml.get(), false))
        settings->setSettingXmlByName (settingName(), *xml);
}

const juce::Identifier& StripEditorUpdater::visibleId()
{
    return IDs::stepVelocityVisible;
}

void StripEditorUpdater::setVelocityVisible (bool b)
{
    // A value equal to the default is still written when the property is absent, so the choice
    // ends up stored explicitly.
    if (velocityVisible.get() != b || ! tree.hasProperty (IDs::stepVelocityVisible))
        velocityVisible = b;
}

void StripEditorUpdater::setVelocityHeight (float h)
{
    // Non-finite input is replaced before clamping, since NaN cannot be ordered against the
    // limits.
    h = juce::jlimit (minVelocityHeight, maxVelocityHeight, std::isfinite (h) ? h : defaultVelocityHeight);

    if (h != height)
        velocityHeight = h;
}

void StripEditorUpdater::addListener (Listener* l)      { listeners.addIfNotAlreadyThere (l); }
void StripEditorUpdater::removeListener (Listener* l)   { listeners.removeFirstMatchingValue (l); }

void StripEditorUpdater::readValues()
{
    visible = velocityVisible.get();
    height = parseHeight (tree[IDs::stepVelocityHeight]);
}

void StripEditorUpdater::valueTreeChanged()
{
    readValues();

    // Going backwards lets a listener remove itself during its callback without another being
    // skipped; the null check covers a list that has shrunk further.
    for (int i = listeners.size(); --i >= 0;)
        if (auto* l = listeners[i])
            l->stripEditorUpdated();
}
