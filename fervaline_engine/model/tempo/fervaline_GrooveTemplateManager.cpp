/*
 * Holds the list of groove templates, loads and saves it as one XML setting, and applies a
 * template to a time by looking it up by name. Edits change the list first, then save it, then
 * restart the transports, because playing clips read the templates only when their graph is built.
 * The second half generates the built-in set from a few formulas, in the same XML form as the
 * setting, so both sources load through useTemplates.
 */
#include "fervaline_GrooveTemplateManager.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../utilities/fervaline_GlobalFunctions.h"

namespace fervaline_engine
{

GrooveTemplateManager::GrooveTemplateManager()
{
    reload();

    // The built-in set is only put in memory here; it reaches the user setting with the first
    // edit, which saves the whole list.
    if (templates.isEmpty())
    {
        auto builtIn = createBuiltInTemplatesXml();
        useTemplates (builtIn.get());
    }
}

GrooveTemplateManager::~GrooveTemplateManager()
{
    clearSingletonInstance();
}

//==============================================================================
juce::String GrooveTemplateManager::getTemplateName (int index) const
{
    // OwnedArray gives null for an index out of range, so no check is needed before the lookup.
    if (auto* t = templates[index])
        return t->getName();

    return {};
}

juce::StringArray GrooveTemplateManager::getTemplateNames() const
{
    juce::StringArray names;

    for (auto* t : templates)
        names.add (t->getName());

    return names;
}

const GrooveTemplate* GrooveTemplateManager::getTemplateByName (const juce::String& name) const
{
    // The comparison is case-sensitive, and of two templates with the same name the earlier one is
    // found.
    for (auto* t : templates)
        if (t->getName() == name)
            return t;

    return nullptr;
}

//==============================================================================
void GrooveTemplateManager::useTemplates (const juce::XmlElement* xml)
{
    // This deletes the templates, so pointers from getTemplate or getTemplateByName must not be
    // kept across a reload or an edit.
    templates.clear();

    if (xml == nullptr || ! xml->hasTagName ("GROOVETEMPLATES"))
        return;

    for (auto* e : xml->getChildWithTagNameIterator ("GROOVETEMPLATE"))
        templates.add (new GrooveTemplate (e));
}

void GrooveTemplateManager::reload()
{
    auto xml = GlobalFunctions::getUserSettingNode (SettingKeys::grooveTemplates);
    useTemplates (xml.get());
}

void GrooveTemplateManager::save() const
{
    juce::XmlElement xml ("GROOVETEMPLATES");

    // The parent element takes ownership of each released child.
    for (auto* t : templates)
        xml.addChildElement (t->createXml().release());

    GlobalFunctions::setUserSettingNode (SettingKeys::grooveTemplates, xml);
}

juce::String GrooveTemplateManager::withoutNumberSuffix (const juce::String& name)
{
    // "Swing (2)" becomes "Swing", while "Swing (b)" and "Swing ()" stay as they are. Only the
    // last number goes: "Swing (2) (3)" becomes "Swing (2)".
    if (! name.endsWithChar (')'))
        return name;

    auto close = name.length() - 1;
    auto open = name.substring (0, close).lastIndexOfChar ('(');

    // Covers a missing bracket (-1) and one at the very start (0): "(2)" stays whole, as dropping
    // the number would leave no name.
    if (open < 1)
        return name;

    auto digits = name.substring (open + 1, close);

    if (digits.isEmpty() || ! digits.containsOnly ("0123456789"))
        return name;

    return name.substring (0, open).trim();
}

void GrooveTemplateManager::updateTemplate (int index, const GrooveTemplate& newTemplate)
{
    // Copied first: the template given may be the one at the index, which is removed below.
    auto copy = std::make_unique<GrooveTemplate> (newTemplate);
    // The cut comes before the numbering below, so a numbered name can be a few characters longer
    // than the limit.
    auto name = copy->getName().trim().substring (0, maxNameLength);

    if (name.isEmpty())
        name = GrooveTemplate::defaultName;

    const auto baseName = withoutNumberSuffix (name);
    name = baseName;

    // The old template goes before the search for a free name, or a template saved again under its
    // own name would clash with itself and become " (2)".
    if (juce::isPositiveAndBelow (index, templates.size()))
        templates.remove (index);

    // With "Swing" and "Swing (2)" in the list, a new "Swing" becomes "Swing (3)".
    for (int number = 2; getTemplateByName (name) != nullptr; ++number)
        name = baseName + " (" + juce::String (number) + ")";

    copy->setName (name);
    // An index that is negative or past the end appends, so -1 adds a new template and replaces
    // none.
    templates.insert (index, copy.release());

    save();
    restartTransports();
}

void GrooveTemplateManager::deleteTemplate (int index)
{
    // An index out of range removes nothing. If the list becomes empty it stays so for this
    // manager; the built-in set comes back only in a constructor that finds no stored template.
    templates.remove (index);
    save();
    restartTransports();
}

void GrooveTemplateManager::restartTransports()
{
    // Playing clips build their notes through the templates when their graph is made.
    TransportControl::restartAllTransports (false);
}

//==============================================================================
bool GrooveTemplateManager::hasTemplate (const juce::String& name) const
{
    return getTemplateByName (name) != nullptr;
}

void GrooveTemplateManager::adoptStoredTemplate (const juce::ValueTree& storedTemplate)
{
    auto xml = storedTemplate.createXml();
    // An invalid tree gives no XML and so the default template, which has no lateness and isn't
    // added. An added one stays in memory until the next edit saves the list.
    GrooveTemplate t (xml.get());

    // An Edit carries its grooves to a machine that lacks them; an all-straight one adds nothing.
    if (t.hasAnyLateness())
        templates.add (new GrooveTemplate (t));
}

double GrooveTemplateManager::applyGroove (const juce::String& name, double editTime, const TempoSequence& tempo) const
{
    if (auto* t = getTemplateByName (name))
        return t->editTimeToGroovyTime (editTime, tempo);

    // A clip whose template is not in the list plays straight.
    return editTime;
}

//==============================================================================
namespace
{
    // Values in thousandths, exact, so that every family gives its listed values to the digit.
    struct BuiltInWriter
    {
        juce::XmlElement& list;

        void add (const juce::String& name, int numNotes, int perBeat, const std::vector<int>& milli)
        {
            GrooveTemplate t;
            t.setName (name);
            t.setNumberOfNotes (numNotes);
            t.setNotesPerBeat (perBeat);

            // A list shorter than the pattern leaves its remaining slots straight; the snare
            // families below give five values for eight slots.
            for (size_t i = 0; i < milli.size(); ++i)
                t.setLatenessProportion ((int) i, (float) (milli[i] / 1000.0));

            list.addChildElement (t.createXml().release());
        }
    };

    juce::String percentName (const juce::String& family, int percent)
    {
        // Padding gives "05%", so that names sort in the order of their percentages.
        return family + " " + juce::String (percent).paddedLeft ('0', 2) + "%";
    }

    /** Rounds a / b to the nearest integer, halves upward (a, b > 0). */
    int roundedRatio (int a, int b)     { return (2 * a + b) / (2 * b); }

    // The swing amount: 52 at 5 %, 959 at 95 %, on the line between (506 at 50 %).
    int swingAmount (int percent)       { return 52 + roundedRatio ((percent - 5) * 907, 90); }

    // The push and pull swing: a note's lateness follows the percentage; the fifth slot a
    // little over a third of it (182 at 50 %).
    int pushSwingAmount (int percent)   { return percent * 10; }
    // For example 18 at 5 % (18.2) and 346 at 95 % (345.8).
    int pushSwingCounter (int percent)  { return roundedRatio (percent * 182, 50); }

    // The snare push: 52 at 5 %, 500 at 50 %, on the line between.
    int snareAmount (int percent)       { return 52 + roundedRatio ((percent - 5) * 448, 45); }

    // Each grid gives 77 templates: 19 swings, 38 push and pull swings, and 20 push and pull
    // snares.
    void addGridFamilies (BuiltInWriter& w, const juce::String& grid, int perBeat)
    {
        for (int p = 5; p <= 95; p += 5)
            w.add (percentName ("Swing " + grid, p), 2, perBeat, { 0, swingAmount (p) });

        for (int sign : { -1, 1 })
        {
            const auto family = (sign < 0 ? "PushSwing " : "PullSwing ") + grid;

            for (int p = 5; p <= 95; p += 5)
            {
                auto a = pushSwingAmount (p);
                // At 50 % the push form is { 0, 500, 0, 500, -182, 500, 0, 500 }: the off slots
                // are late and the fifth is early. The pull form makes the fifth late as well.
                w.add (percentName (family, p), 8, perBeat, { 0, a, 0, a, sign * pushSwingCounter (p), a, 0, a });
            }
        }

        for (int sign : { -1, 1 })
        {
            const auto family = (sign < 0 ? "PushSnare " : "PullSnare ") + grid;

            for (int p = 5; p <= 50; p += 5)
                w.add (percentName (family, p), 8, perBeat, { 0, 0, 0, 0, sign * snareAmount (p) });
        }
    }

    void addSlowFastFamilies (BuiltInWriter& w)
    {
        for (int sign : { 1, -1 })
            for (int p = 5; p <= 25; p += 5)
            {
                // At 25 % this gives { 0, 125, 250, 125 }. A slot is a whole beat here, so 250
                // moves the third beat by an eighth of a beat.
                auto h = sign * p * 5;   // 0.005 a percent
                w.add (percentName (sign > 0 ? "SlowFast" : "FastSlow", p), 4, 1, { 0, h, 2 * h, h });
            }

        for (int sign : { 1, -1 })
            for (int p = 5; p <= 25; p += 5)
            {
                // Rising and falling in eighths of 2.5 thousandths a percent: the even eighths
                // exact, the odd ones multiples of the step cut to a whole thousandth.
                const int twiceStep = p * 5, cutStep = twiceStep / 2;
                // At 5 % the step is 12.5, which integers can't hold, so twiceStep is 25 and
                // cutStep 12: k = 1 to 4 give 12, 25, 36 and 50.
                auto eighth = [&] (int k) { return sign * (k % 2 == 0 ? k * twiceStep / 2 : k * cutStep); };
                w.add (percentName (sign > 0 ? "SlowFast2" : "FastSlow2", p), 8, 1,
                       { 0, eighth (1), eighth (2), eighth (3), eighth (4), eighth (3), eighth (2), eighth (1) });
            }
    }
}

std::unique_ptr<juce::XmlElement> GrooveTemplateManager::createBuiltInTemplatesXml()
{
    auto list = std::make_unique<juce::XmlElement> ("GROOVETEMPLATES");
    BuiltInWriter w { *list };

    // Fixed values, so the two irregular patterns are the same each time the set is made.
    w.add ("slightly random", 16, 2, { 46, -33, -26, 39, -39, 0, 26, -46, 33, -53, 39, -46, -33, 39, 53, -46 });
    w.add ("more random", 16, 2, { 145, 26, -112, 46, -92, 151, 79, -86, 46, -138, -92, 26, -53, 105, 26, -105 });

    addGridFamilies (w, "1/4", 4);
    addGridFamilies (w, "1/2", 2);
    addSlowFastFamilies (w);

    return list;
}

} // namespace fervaline_engine
