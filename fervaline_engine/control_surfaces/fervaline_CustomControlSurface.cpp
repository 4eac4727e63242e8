/*
 * Turns incoming MIDI controller and note messages into actions through a user-made table of rows,
 * each tying a controller id or note, plus a channel, to a function id. Changes to the rows, the
 * learn state or the current Edit end in updateSnapshot, which publishes a fresh immutable copy.
 * wantsMessage decides from that copy alone whether a message is taken; acceptMidiMessage then
 * records it as the last learnt control, offers it to a pending learn action, and otherwise runs
 * the handlers of the matching rows. Live surfaces share one counted list, and settings are saved
 * by writing out that whole list, not a single surface.
 */
#include "fervaline_CustomControlSurface.h"
#include "fervaline_ExternalController.h"
#include "fervaline_ExternalControllerManager.h"
#include "../model/edit/fervaline_Edit.h"
#include "../model/view/fervaline_EditViewState.h"
#include "../model/automation/fervaline_MidiLearn.h"
#include "../model/automation/fervaline_ParameterChangeHandler.h"
#include "../utilities/fervaline_ApplicationServices.h"
#include "../utilities/fervaline_GlobalFunctions.h"
#include "../utilities/fervaline_ErrorLog.h"
#include "../utilities/fervaline_OutsideXml.h"

namespace fervaline_engine
{

namespace
{
    // A surface file holds a few hundred rows at most; anything far larger is not one.
    constexpr juce::int64 maxImportFileSize = 4 * 1024 * 1024;
    // Both loading and the setters keep the counts within these limits, so neither an imported
    // value nor a typed one can exceed them.
    constexpr int maxFaderChannels = 128, maxParameterControls = 1024;

    // The outer element of one surface, in the settings and in its export files alike.
    constexpr const char* surfaceTag = "MIDICUSTOMCONTROLSURFACE";

    bool isController (const juce::MidiMessage& m) noexcept     { return m.isController(); }
    // The false argument makes a note-on with velocity 0 fail this test, since MIDI uses that form
    // as a note-off.
    bool isNoteOnWithVelocity (const juce::MidiMessage& m) noexcept     { return m.isNoteOn (false); }

    /** A stored count outside what a surface can have is kept in range (with a line in the log). */
    int readCount (const juce::XmlElement& xml, const char* attribute, int defaultValue, int maximum)
    {
        auto n = xml.getIntAttribute (attribute, defaultValue);

        // With a maximum of 128, a stored 500 is logged and becomes 128, and -3 becomes 0. A
        // missing attribute gives the default and passes silently.
        if (n < 0 || n > maximum)
        {
            logError ("The custom control surface \"" + xml.getStringAttribute ("name") + "\" has "
                        + juce::String (attribute) + " = " + juce::String (n) + ", outside 0 .. " + juce::String (maximum));
            n = juce::jlimit (0, maximum, n);
        }

        return n;
    }
}

//==============================================================================
/** What the MIDI input's thread reads: made whole on the message thread, never changed. */
struct CustomControlSurface::Snapshot
{
    std::vector<Mapping> rows;
    // eatsMidi or learning makes wantsMessage take any message. actionPending does so only for
    // controllers and sounding notes, and without hasEdit no row is matched at all.
    bool eatsMidi = false, learning = false, hasEdit = false, actionPending = false;
};

//==============================================================================
/** Every live custom surface, in the order they were made (and are saved in). Shared by
    counting: made with the first reference, gone with the last. */
class CustomControlSurface::SurfaceList  : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SurfaceList>;

    static Ptr get()
    {
        const juce::SpinLock::ScopedLockType sl (instanceLock);

        // The test and the creation happen under one lock, so two callers can't each make a list.
        if (instance == nullptr)
            instance = new SurfaceList();

        return instance;
    }

    ~SurfaceList() override
    {
        // The static pointer isn't counted, so it has to be cleared here; the next get() then
        // starts an empty list instead of returning a dead one.
        const juce::SpinLock::ScopedLockType sl (instanceLock);

        if (instance == this)
            instance = nullptr;
    }

    void add (CustomControlSurface* s)      { surfaces.addIfNotAlreadyThere (s); }
    void remove (CustomControlSurface* s)   { surfaces.removeFirstMatchingValue (s); }

    void saveToSettings() const
    {
        juce::XmlElement xml ("MIDICUSTOMCONTROLSURFACES");

        // addChildElement takes ownership of the element, hence the release().
        for (auto* s : surfaces)
            xml.addChildElement (s->createXml().release());

        GlobalFunctions::setUserSettingNode (SettingKeys::customMidiControllers, xml);
    }

private:
    // Not owned: a surface adds itself when constructed and must be taken out before its memory
    // goes, or the next save would call createXml on a dead object.
    juce::Array<CustomControlSurface*> surfaces;

    static inline SurfaceList* instance = nullptr;
    static inline juce::SpinLock instanceLock;
};

//==============================================================================
CustomControlSurface::CustomControlSurface (ExternalControllerManager& m, const juce::XmlElement& xml)
    : QuietControlSurface (m)
{
    // Unlike the constructor that takes a name, this one never saves. While createAllFromSettings
    // is running the list is only partly filled, and a save would write that shortened list over
    // the stored one.
    registerInList();
    setBaseConfiguration();
    deviceDescription = xml.getStringAttribute ("name");
    loadFromXml (xml);
    loadFunctions();
    updateSnapshot();
}

CustomControlSurface::CustomControlSurface (ExternalControllerManager& m, const juce::String& name)
    : QuietControlSurface (m)
{
    registerInList();
    setBaseConfiguration();
    deviceDescription = name;
    // createXml reads the name and the counts, so the save has to come after both are set. The new
    // surface is thus stored at once, with no rows yet.
    surfaceList->saveToSettings();
    loadFunctions();
    updateSnapshot();
}

CustomControlSurface::~CustomControlSurface()
{
    // An update still queued by acceptMidiMessage must not reach a surface that is being
    // destroyed, and neither must a change message from the watched handler.
    cancelPendingUpdate();
    watchHandler (nullptr);
    // Taken out of the list without saving, so closing down leaves the stored surfaces as they
    // are. aboutToBeDeleted is the path that also removes the surface from the settings.
    surfaceList->remove (this);
}

void CustomControlSurface::registerInList()
{
    surfaceList = SurfaceList::get();
    surfaceList->add (this);
}

void CustomControlSurface::setBaseConfiguration()
{
    needsMidiInput = true;
    needsMidiBackChannel = false;
    wantsMidiClock = false;
    acceptsMidiLearn = true;
    // The two counts here are starting values; loadFromXml replaces them with the stored ones,
    // using the same 8 and 18 as its defaults.
    numFaderChannels = 8;
    trackNameWidth = 0;
    numParameterControls = 18;
    parameterLabelWidth = 0;
}

std::vector<std::unique_ptr<CustomControlSurface>> CustomControlSurface::createAllFromSettings (ExternalControllerManager& m)
{
    std::vector<std::unique_ptr<CustomControlSurface>> result;

    // With no stored node the result is empty. Each child element becomes a surface, in stored
    // order, which the list and later saves then keep.
    if (auto xml = GlobalFunctions::getUserSettingNode (SettingKeys::customMidiControllers))
        for (auto* child : xml->getChildIterator())
            result.push_back (std::make_unique<CustomControlSurface> (m, *child));

    return result;
}

void CustomControlSurface::saveAllSettings()
{
    SurfaceList::get()->saveToSettings();
}

//==============================================================================
CustomControlSurface::MessageKey CustomControlSurface::getMessageKey (const juce::MidiMessage& m)
{
    auto* data = m.getRawData();
    auto size = m.getRawDataSize();

    if (size <= 0)
        return {};

    MessageKey k;
    // Controller 7 on channel 1 with value 100 arrives as bytes 0xB0, 7, 100 and gives key
    // 0x10007, channel 1, value 100. The 0x10000 offset is the one plain controllers have in a
    // row's id, so the two compare directly.
    k.key = 0x10000 + (size > 1 ? (int) data[1] : 0);
    // Status bytes from 0xf0 up are system messages and carry no channel, so they get 0; the
    // others hold channel 0 to 15 in the low four bits, shown as 1 to 16.
    k.channel = data[0] >= 0xf0 ? 0 : (data[0] & 0x0f) + 1;
    k.value = size > 2 ? (int) data[2] : 0;
    return k;
}

//==============================================================================
void CustomControlSurface::loadFromXml (const juce::XmlElement& xml)
{
    // Only the first character counts, so "1", "true" and "Yes" switch it on, while "0" or a
    // missing attribute leaves it off.
    auto first = xml.getStringAttribute ("eatsMidi")[0];
    eatsMidi = first != 0 && juce::String ("1TtYy").containsChar (first);
    numFaderChannels = readCount (xml, "channels", 8, maxFaderChannels);
    numParameterControls = readCount (xml, "parameters", 18, maxParameterControls);

    for (auto* row : xml.getChildIterator())
    {
        // Rows are added to those already present, so a caller replacing the table must clear it
        // first, as importSettings does.
        if (! row->getTagName().equalsIgnoreCase ("MAPPING"))
            continue;

        // Rows whose channel or note no message carries are kept as they are; they never match.
        Mapping m;
        m.id = row->getIntAttribute ("id", 0);
        m.channel = row->getIntAttribute ("channel", 0);
        m.function = row->getIntAttribute ("function", 0);
        m.note = row->getIntAttribute ("note", -1);
        mappings.add (new Mapping (m));
    }

    updateSnapshot();
}

std::unique_ptr<juce::XmlElement> CustomControlSurface::createXml() const
{
    auto xml = std::make_unique<juce::XmlElement> (surfaceTag);
    xml->setAttribute ("name", deviceDescription);
    xml->setAttribute ("eatsMidi", eatsMidi ? 1 : 0);
    xml->setAttribute ("channels", numFaderChannels);
    xml->setAttribute ("parameters", numParameterControls);

    for (auto* m : mappings)
    {
        auto* row = xml->createNewChildElement ("MAPPING");
        row->setAttribute ("id", m->id);
        row->setAttribute ("channel", m->channel);
        row->setAttribute ("function", m->function);
        row->setAttribute ("note", m->note);
    }

    return xml;
}

void CustomControlSurface::addMapping (const Mapping& m)
{
    mappings.add (new Mapping (m));
    updateSnapshot();
    sendChangeMessage();
}

void CustomControlSurface::setMapping (int index, const Mapping& m)
{
    // An index outside the table gives a null pointer here, so the call changes nothing and no
    // change message goes out.
    if (auto* row = mappings[index])
    {
        *row = m;
        updateSnapshot();
        sendChangeMessage();
    }
}

void CustomControlSurface::removeMapping (int index)
{
    if (juce::isPositiveAndBelow (index, mappings.size()))
    {
        mappings.remove (index);
        updateSnapshot();
        sendChangeMessage();
    }
}

bool CustomControlSurface::removeMapping (int targetId, int id, int note, int channel)
{
    for (int i = mappings.size(); --i >= 0;)
    {
        // The braces fill id, note, channel and function in that order, so all four must agree.
        // The search runs from the end and stops at the first hit: of two identical rows, the
        // later one goes and the other stays.
        if (*mappings.getUnchecked (i) == Mapping { id, note, channel, targetId })
        {
            removeMapping (i);
            return true;
        }
    }

    return false;
}

void CustomControlSurface::setMappingForAction (int actionId, int channel, int note, int controllerId)
{
    // The first row with this function is rebound in place, so learning the same action again
    // replaces its control rather than adding a row. Further rows with the same function keep
    // theirs.
    for (auto* m : mappings)
    {
        if (m->function == actionId)
        {
            m->id = controllerId;
            m->note = note;
            m->channel = channel;
            updateSnapshot();
            sendChangeMessage();
            return;
        }
    }

    addMapping ({ controllerId, note, channel, actionId });
}

void CustomControlSurface::addMappingsForAction (int targetId, juce::Array<MappingRecord>& records) const
{
    if (controller == nullptr)
        return;

    // Counting down means the records are added in reverse row order.
    for (int i = mappings.size(); --i >= 0;)
    {
        auto& m = *mappings.getUnchecked (i);

        if (m.function == targetId)
            records.add ({ targetId, m.id, m.note, m.channel, controller->getSelectionColour(), controller->getName(), controller });
    }
}

//==============================================================================
juce::Array<int> CustomControlSurface::getCommandGroup (int menuId) const
{
    juce::Array<int> ids;
    auto found = commandGroups.find (menuId);

    // An id that isn't a group gives an empty array, not an error.
    if (found != commandGroups.end())
        for (auto id : found->second)
            ids.add (id);

    return ids;
}

juce::String CustomControlSurface::getFunctionName (int actionId) const
{
    for (auto& f : actionFunctions)
        if (f.id == actionId)
            return f.name;

    return {};
}

juce::String CustomControlSurface::getNameForActionID (int actionId)
{
    // The first custom surface found answers for all of them, even if its answer is an empty
    // string; the names below are used only when there is none.
    if (auto* ecm = ExternalControllerManager::getInstanceWithoutCreating())
        for (auto* c : ecm->getControllers())
            if (auto* custom = dynamic_cast<CustomControlSurface*> (c->getSurface()))
                return custom->getFunctionName (actionId);

    // No custom surface: the names an eight-channel one gives (the overlays label controls
    // before the user has made one). Made once; its surface list entry comes and goes with it.
    static const auto names = []
    {
        std::map<int, juce::String> result;
        // The XML constructor is needed here because the other one saves, which would put this
        // temporary, nameless surface into the settings. The element has no attributes, so the
        // counts fall back to their defaults.
        CustomControlSurface s (*ExternalControllerManager::getInstance(), juce::XmlElement (surfaceTag));

        for (auto& f : s.getActionFunctions())
            result.emplace (f.id, f.name);

        return result;
    }();

    auto found = names.find (actionId);
    return found != names.end() ? found->second : juce::String();
}

//==============================================================================
void CustomControlSurface::setLearnRow (int row)
{
    // Whatever was learnt before is dropped, so an old control can't be applied to the new row. A
    // row of -1 ends learning, and the snapshot's learning flag follows.
    learnRow = row;
    learntValue = 0.0f;
    learntControllerId = 0;
    learntNote = -1;
    learntChannel = 0;
    updateSnapshot();
    sendChangeMessage();
}

void CustomControlSurface::applyLearnedMapping (bool keepLearning)
{
    if (learnRow < 0)
        return;

    // Controller id 0 together with note -1 means nothing has been learnt yet, and the row keeps
    // its old control.
    if (learntControllerId > 0 || learntNote != -1)
    {
        // At most one row is added. With three rows and learnRow 3, the new row gets index 3 and
        // is filled below; a larger learnRow would still find no row there.
        if (learnRow >= mappings.size())
            mappings.add (new Mapping());

        if (auto* row = mappings[learnRow])
        {
            row->id = learntControllerId;
            row->note = learntNote;
            row->channel = learntChannel;
        }
    }

    // When learning goes on, the learnt control stays too, so getTextForRow can keep showing its
    // live value.
    if (! keepLearning)
    {
        learnRow = -1;
        learntControllerId = 0;
        learntNote = -1;
        learntChannel = 0;
    }

    updateSnapshot();
    sendChangeMessage();
}

void CustomControlSurface::showFunctionMenuForRow (int row)
{
    applyMenuChoiceToRow (row, ApplicationServices::get().runMenu (actionMenu));
}

void CustomControlSurface::applyMenuChoiceToRow (int row, int chosenId)
{
    // A choice of 0 stands for no choice and must leave the row untouched.
    if (chosenId == 0 || row < 0)
        return;

    auto group = commandGroups.find (chosenId);

    juce::Array<int> ids;

    // A group id expands to all its functions; any other id is taken as one function.
    if (group != commandGroups.end())
        for (auto id : group->second)
            ids.add (id);
    else
        ids.add (chosenId);

    for (int i = 0; i < ids.size(); ++i)
    {
        // A group of three chosen on row 2 fills rows 2, 3 and 4, adding blank rows where the
        // table is too short.
        while (row + i >= mappings.size())
            mappings.add (new Mapping());

        // Only the function is overwritten, so a row that already has a control keeps it.
        mappings.getUnchecked (row + i)->function = ids[i];
    }

    updateSnapshot();
    sendChangeMessage();
}

CustomControlSurface::RowText CustomControlSurface::getTextForRow (int row) const
{
    RowText text;
    auto* m = mappings[row];

    if (m != nullptr)
        text.action = getFunctionName (m->function);

    // The learning row shows the last control received, not the stored one, as the learnt value
    // may not have been applied yet.
    if (row == learnRow)
    {
        if (learntControllerId > 0)
            text.controller = getControllerDescription (learntControllerId, learntChannel)
                                + ": " + juce::String (juce::roundToInt (learntValue * 100.0f)) + "%";
        else if (learntNote != -1)
            text.controller = getNoteDescription (learntNote, learntChannel);
        else
            text.controller = "(" + TRANS ("Move a MIDI controller") + ")";

        return text;
    }

    if (m != nullptr && m->id != 0)
        text.controller = getControllerDescription (m->id, m->channel);
    else if (m != nullptr && m->note != -1)
        text.controller = getNoteDescription (m->note, m->channel);
    else
        text.controller = TRANS ("Click here to choose a controller");

    return text;
}

juce::String CustomControlSurface::getControllerDescription (int controllerId, int channel)
{
    auto suffix = juce::String::formatted (" [%d]", channel);

    // The ranges are tested from the highest down, because an RPN id such as 0x30005 would also
    // pass the NRPN and plain controller tests. Masking off the range bits leaves the number, here
    // 5.
    if (controllerId >= 0x40000)
        return TRANS ("Channel Pressure Controller") + suffix;

    if (controllerId >= 0x30000)
        return "RPN #" + juce::String (controllerId & 0x7fff) + suffix;

    if (controllerId >= 0x20000)
        return "NRPN #" + juce::String (controllerId & 0x7fff) + suffix;

    if (controllerId >= 0x10000)
    {
        // 0x10007 gives 7. The standard name is added only where there is one.
        auto number = controllerId & 0x7f;
        auto text = TRANS ("Controller") + " #" + juce::String (number);

        if (auto* name = juce::MidiMessage::getControllerName (number))
            if (juce::String (name).isNotEmpty())
                text << " (" << TRANS (name) << ")";

        return text + suffix;
    }

    return {};
}

juce::String CustomControlSurface::getNoteDescription (int note, int channel)
{
    return TRANS ("Note On") + " "
            + juce::MidiMessage::getMidiNoteName (note, true, true, GlobalFunctions::getMiddleCOctave())
            + juce::String::formatted (" [%d]", channel);
}

void CustomControlSurface::showMappingsEditor()
{
    // Learning works from incoming messages, so without an input port the editor would have
    // nothing to listen to.
    if (controller == nullptr || controller->getMidiInputPort().isEmpty())
    {
        ApplicationServices::get().showWarningMessage (TRANS ("Error"), TRANS ("You must set a MIDI input device!"));
        return;
    }

    setLearnRow (-1);
    ApplicationServices::get().showCustomSurfaceMappingsEditor (*this);
    setLearnRow (-1);
    applyLearnedMapping (false);
    // The methods that edit rows change only memory and the snapshot, so the edits are written to
    // the settings here.
    saveAllSettings();
}

void CustomControlSurface::setNumFaderChannels (int n)
{
    // The count is stored before loadFunctions runs, the same order as in the constructors.
    numFaderChannels = juce::jlimit (0, maxFaderChannels, n);
    loadFunctions();
    saveAllSettings();
}

void CustomControlSurface::setNumParameterControls (int n)
{
    numParameterControls = juce::jlimit (0, maxParameterControls, n);
    loadFunctions();
    saveAllSettings();
}

//==============================================================================
bool CustomControlSurface::exportSettings (const juce::File& file)
{
    // The old file stays until the new one is whole: a full disk or a bad folder leaves it.
    juce::TemporaryFile temp (file);
    bool ok = false;

    {
        // The inner block closes the stream before the size is checked and the file moved; some
        // systems refuse to replace a file with one that is still open.
        juce::FileOutputStream out (temp.getFile(), 16384);

        if (out.openedOk())
        {
            createXml()->writeTo (out, {});
            out.flush();
            ok = out.getStatus().wasOk();
        }
    }

    // A successful write is not enough: the file must also have real content before it may replace
    // the target.
    ok = ok && temp.getFile().getSize() > 10 && temp.overwriteTargetFileWithTemporary();

    if (! ok)
    {
        logError ("Couldn't export the control surface to " + file.getFullPathName());
        ApplicationServices::get().showWarningMessage (TRANS ("Export"), TRANS ("Export failed"));
    }

    return ok;
}

bool CustomControlSurface::importSettings (const juce::File& file)
{
    std::unique_ptr<juce::XmlElement> xml;
    juce::MemoryBlock bytes;
    juce::String why;

    // A file from anywhere: read within bounds (a deep or broken file is refused, never a crash).
    if (file.existsAsFile() && file.getSize() <= maxImportFileSize && file.loadFileAsData (bytes))
    {
        OutsideXml::Limits whole;
        whole.wholeDocumentsOnly = true;
        xml = OutsideXml::parseXml (bytes.getData(), bytes.getSize(), why, whole);
    }

    // Another program's file (or another kind of ours) holds no surface: refused like a broken one.
    if (xml != nullptr && ! xml->hasTagName (surfaceTag))
    {
        why = "its outer element is " + xml->getTagName();
        xml.reset();
    }

    if (xml == nullptr)
    {
        logError ("Couldn't import a control surface from " + file.getFullPathName() + (why.isNotEmpty() ? " (" + why + ")" : juce::String()));
        ApplicationServices::get().showWarningMessage (TRANS ("Import"), TRANS ("Import failed"));
        return false;
    }

    // The name stays the surface's own.
    mappings.clear();
    // Reached only after the file has parsed and its outer element was checked, so a refused file
    // leaves the rows as they were. loadFromXml doesn't set deviceDescription.
    loadFromXml (*xml);
    saveAllSettings();
    sendChangeMessage();
    markChanged();      // the panel shows the imported counts
    return true;
}

//==============================================================================
void CustomControlSurface::setEatsAllMessages (bool b)
{
    eatsMidi = b;
    updateSnapshot();
    saveAllSettings();
}

void CustomControlSurface::aboutToBeDeleted()
{
    // The surface leaves the list before the save, so the stored settings no longer contain it.
    // The destructor's own remove later finds nothing and does no harm.
    surfaceList->remove (this);
    surfaceList->saveToSettings();
}

void CustomControlSurface::currentEditChanged (EditViewState* v, TransportControl* t)
{
    // The base class goes first, so that updateSnapshot sees the new editViewState.
    ControlSurface::currentEditChanged (v, t);
    watchHandler (v != nullptr ? &v->edit.getParameterChangeHandler() : nullptr);
    updateSnapshot();
}

void CustomControlSurface::watchHandler (ParameterChangeHandler* h)
{
    // Returning early for the same handler avoids needless re-registering. Passing null just stops
    // listening, which the destructor relies on.
    if (h == watchedHandler)
        return;

    if (watchedHandler != nullptr)
        watchedHandler->removeChangeListener (this);

    watchedHandler = h;

    if (watchedHandler != nullptr)
        watchedHandler->addChangeListener (this);
}

void CustomControlSurface::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The Edit's pending MIDI-learn action came or went.
    updateSnapshot();
}

void CustomControlSurface::updateSnapshot()
{
    // A new object is built each time rather than changing the published one. A thread still
    // holding the old snapshot can finish with it, and shared ownership frees it after the last
    // user lets go.
    auto s = std::make_shared<Snapshot>();
    s->rows.reserve ((size_t) mappings.size());

    for (auto* m : mappings)
        s->rows.push_back (*m);

    s->eatsMidi = eatsMidi;
    s->learning = learnRow >= 0;
    s->hasEdit = editViewState != nullptr;
    s->actionPending = watchedHandler != nullptr && watchedHandler->isActionPending();
    snapshot.store (std::move (s));
}

//==============================================================================
bool CustomControlSurface::wantsMessage (const juce::MidiMessage& m)
{
    // One load for the whole call, so the flags and rows come from the same moment even if a new
    // snapshot is published meanwhile.
    auto s = snapshot.load();

    if (s == nullptr)
        return false;

    if (s->eatsMidi || s->learning)
        return true;

    // A pending action needs a control to bind to, so these messages are taken even when no row
    // matches them.
    if ((isNoteOnWithVelocity (m) || isController (m)) && s->actionPending)
        return true;

    // Rows can only name controllers and notes, so other kinds, such as pitch bend, stop here.
    if (! (isController (m) || m.isNoteOnOrOff()))
        return false;

    if (! s->hasEdit)
        return false;

    const auto key = getMessageKey (m);

    for (auto& row : s->rows)
    {
        if (row.function == 0 || row.channel != key.channel)
            continue;

        // Only controllers compare by key, because a note's key has the same form: note 7 also
        // gives 0x10007. Releases of a mapped note are wanted too, though acceptMidiMessage then
        // ignores them.
        if (isController (m) ? row.id != 0 && row.id == key.key
                             : row.note != -1 && row.note == m.getNoteNumber())
            return true;
    }

    return false;
}

void CustomControlSurface::acceptMidiMessage (const juce::MidiMessage& m)
{
    if (isController (m))
    {
        // Setting one kind of control clears the other, so a message can match a row by its id or
        // by its note but never by both. The value is scaled to 0..1: 64 becomes about 0.504 and
        // 127 becomes 1.
        learntNote = -1;
        learntControllerId = 0x10000 + m.getControllerNumber();
        learntChannel = m.getChannel();
        learntValue = (float) m.getControllerValue() / 127.0f;
    }
    else if (isNoteOnWithVelocity (m))
    {
        learntControllerId = 0;
        learntNote = m.getNoteNumber();
        learntChannel = m.getChannel();
        learntValue = 1.0f;
    }
    else
    {
        return;
    }

    // Several messages arriving close together are merged into one update. Learning doesn't stop
    // the message from going on to the rows below.
    if (learnRow >= 0)
        triggerAsyncUpdate();

    if (editViewState == nullptr)
        return;

    // The message that binds an action is used up by that, so it doesn't also set off rows already
    // mapped to the same control.
    if (bindPendingLearnAction())
        return;

    // Rows are copied first: an action may change them (a fader-bank move reloads nothing,
    // but a MIDI-learn listener might).
    auto rows = snapshot.load();

    for (auto& row : rows->rows)
    {
        // Id 0 and note -1 mark the unused half of a row. Without these tests, a note row's id of
        // 0 would equal the learntControllerId of 0 set by any note.
        const bool matches = (row.id != 0 && row.id == learntControllerId) || (row.note != -1 && row.note == learntNote);

        if (! matches || row.channel != learntChannel)
            continue;

        // Several rows may share one control, and each match runs its handler with the scaled
        // value and its own parameter.
        for (auto& f : actionFunctions)
            if (f.id == row.function && f.handler != nullptr)
                f.handler (*this, learntValue, f.param);
    }
}

bool CustomControlSurface::bindPendingLearnAction()
{
    auto* learn = MidiLearn::getInstanceWithoutCreating();

    if (learn == nullptr || ! learn->isActive())
        return false;

    auto& handler = editViewState->edit.getParameterChangeHandler();
    int actionId = -1;

    {
        // Reading and clearing under one lock means an action is taken once, even if another
        // thread uses the handler too. The lock is released before the mapping and listener calls,
        // so they can't block on it.
        const juce::ScopedLock sl (handler.getLock());
        actionId = handler.getPendingActionID();

        if (actionId != -1)
            handler.setPendingActionID (-1);
    }

    if (actionId == -1)
        return false;

    // The mapping is in place before the listeners are told, so they find the new binding if they
    // look it up.
    setMappingForAction (actionId, learntChannel, learntNote, learntControllerId);
    learn->notifyListeners (0);
    return true;
}

void CustomControlSurface::handleAsyncUpdate()
{
    // With three rows and learnRow 3, the first message adds row 3. The table then has four rows,
    // so later messages only refresh the text until applyLearnedMapping is called again.
    sendChangeMessage();

    // Learning on the empty row after the last: the first message makes the row.
    if (learnRow >= 0 && learnRow == mappings.size())
        applyLearnedMapping (true);
}

} // namespace fervaline_engine
