/*
 * Stores the user's sets of MIDI bank and program names, looks names up by set, bank and program,
 * and converts sets to and from XML for the settings and for files, midnam files included. Set
 * index 0 means the built-in General MIDI names and index n the stored set n - 1; getSet and
 * getBank do that mapping and return null where nothing is stored. The constructor loads the sets
 * and saveSets writes them all. Adding, deleting and importing save by themselves, while the
 * setters for single values change memory only and need a saveSets call afterwards.
 */
#include "fervaline_MidiProgramManager.h"
#include "fervaline_PatchNamesArchive.h"
#include "../utilities/fervaline_GlobalFunctions.h"
#include "../utilities/fervaline_TempFolderHolder.h"
#include "../utilities/fervaline_OutsideText.h"
#include "../utilities/fervaline_OutsideXml.h"
#include "../utilities/fervaline_ErrorLog.h"

#include <deque>
#include <set>

namespace fervaline_engine
{

namespace
{
    bool isValidBank (int bank) noexcept    { return juce::isPositiveAndBelow (bank, MidiProgramManager::numBanks); }

    // Bank indexes start at 0 but are shown from 1, so index 0 reads as Bank 1.
    juce::String defaultBankName (int bank)  { return TRANS ("Bank") + " " + juce::String (bank + 1); }

    /** Children whose tag matches ignoring case, as program-set and midnam files are read. */
    juce::Array<const juce::XmlElement*> childrenNamed (const juce::XmlElement& parent, juce::StringRef tag)
    {
        juce::Array<const juce::XmlElement*> result;

        for (auto* child : parent.getChildIterator())
            if (child->getTagName().equalsIgnoreCase (tag))
                result.add (child);

        return result;
    }

    const juce::XmlElement* firstChildNamed (const juce::XmlElement& parent, juce::StringRef tag)
    {
        for (auto* child : parent.getChildIterator())
            if (child->getTagName().equalsIgnoreCase (tag))
                return child;

        return nullptr;
    }

    // Only the start of the text counts: 1, true and Yes are true, while 0, no and the empty text
    // of a missing attribute are false.
    bool readsAsTrue (const juce::String& text)
    {
        return text.startsWithChar ('1') || text.startsWithIgnoreCase ("t") || text.startsWithIgnoreCase ("y");
    }

    /** Null for a text with any parse error: the toolkit's reader would hand back a broken
        file's first elements as if they were the whole document. The bytes are checked as
        UTF-8 by the reader (the toolkit's string reads past the end of broken sequences). */
    std::unique_ptr<juce::XmlElement> parseWhole (const void* data, size_t size)
    {
        juce::String error;
        return OutsideXml::parseXml (data, size, error);
    }

    std::unique_ptr<juce::XmlElement> parseWhole (const juce::String& text)
    {
        juce::String error;
        return OutsideXml::parseXml (text, error);
    }

    /** Elements are linked in one by one: appending walks the whole list each time, which
        made a set of 100000 programs take minutes. Built backwards at the front instead. */
    template <typename Items, typename MakeChild>
    void addChildrenInOrder (juce::XmlElement& parent, const Items& items, MakeChild&& makeChild)
    {
        // For items 1, 2, 3 the front receives 3, then 2, then 1, which leaves them in their
        // original order. The release hands each element to the parent, which deletes it.
        for (auto i = std::rbegin (items); i != std::rend (items); ++i)
            parent.prependChildElement (makeChild (*i).release());
    }

    // Copies the built-in archive into a block, so that it can be compared with a file's contents
    // in one step.
    juce::MemoryBlock getEmbeddedArchive()
    {
        return { PatchNamesArchive::getData(), PatchNamesArchive::getSize() };
    }
}

//==============================================================================
void MidiProgramManager::Bank::loadFrom (const juce::XmlElement& xml)
{
    name = xml.getStringAttribute ("name");
    // Packs two parts into one number: low 5 and high 2 give 5 + 2 * 256 = 517, which createXml
    // splits back into 517 % 256 = 5 and 517 / 256 = 2.
    number = xml.getIntAttribute ("low") + xml.getIntAttribute ("high") * 256;

    for (auto* program : childrenNamed (xml, "program"))
        programs[program->getIntAttribute ("number")] = program->getStringAttribute ("name");
}

std::unique_ptr<juce::XmlElement> MidiProgramManager::Bank::createXml() const
{
    auto xml = std::make_unique<juce::XmlElement> ("bank");
    xml->setAttribute ("name", name);
    xml->setAttribute ("low", number % 256);
    xml->setAttribute ("high", number / 256);

    addChildrenInOrder (*xml, programs, [] (const auto& program)
    {
        auto p = std::make_unique<juce::XmlElement> ("program");
        p->setAttribute ("number", program.first);
        p->setAttribute ("name", program.second);
        return p;
    });

    return xml;
}

// Gives each bank a usable name and number before anything is loaded. Index 3 becomes Bank 4 with
// number 768, which is saved as high 3 and low 0. A file with fewer banks leaves the remaining
// ones as they were.
MidiProgramManager::ProgramSet::ProgramSet()
{
    for (int i = 0; i < numBanks; ++i)
    {
        banks[(size_t) i].name = defaultBankName (i);
        banks[(size_t) i].number = i * 256;
    }
}

void MidiProgramManager::ProgramSet::loadFrom (const juce::XmlElement& xml)
{
    name = xml.getStringAttribute ("name");
    zeroBased = readsAsTrue (xml.getStringAttribute ("zeroBased"));

    int index = 0;

    for (auto* bank : childrenNamed (xml, "bank"))
    {
        // Banks fill the slots by their position in the file, whatever their number says, and
        // those beyond the last slot are ignored.
        if (index >= numBanks)
            break;

        banks[(size_t) index++].loadFrom (*bank);
    }
}

std::unique_ptr<juce::XmlElement> MidiProgramManager::ProgramSet::createXml() const
{
    auto xml = std::make_unique<juce::XmlElement> ("ProgramSet");
    xml->setAttribute ("name", name);
    xml->setAttribute ("zeroBased", zeroBased ? "1" : "0");

    // Banks without programs are written too, because loadFrom goes by position and a gap would
    // move the later banks down.
    for (auto& bank : banks)
        xml->addChildElement (bank.createXml().release());

    return xml;
}

//==============================================================================
MidiProgramManager::MidiProgramManager()
{
    auto stored = GlobalFunctions::getUserSettingNode (SettingKeys::midiProgramManager);

    if (stored != nullptr)
    {
        for (auto* child : stored->getChildIterator())
        {
            auto* set = sets.add (new ProgramSet());
            set->loadFrom (*child);
        }

        // Each saveSets writes this mark, so the Custom set is made only until the first save; a
        // user who deletes it doesn't find it back at the next start.
        if (readsAsTrue (stored->getStringAttribute ("createdRootGroup")))
            return;
    }

    sets.add (new ProgramSet())->name = TRANS ("Custom");
    saveSets();
}

MidiProgramManager::~MidiProgramManager()
{
    // Clears the singleton pointer, so that it doesn't go on pointing at the deleted object.
    clearSingletonInstance();
}

MidiProgramManager::ProgramSet* MidiProgramManager::getSet (int setIndex) const
{
    // Index 1 is the first stored set. An index past the end gives null as well, since the array's
    // subscript checks its bounds.
    return setIndex >= 1 ? sets[setIndex - 1] : nullptr;
}

MidiProgramManager::Bank* MidiProgramManager::getBank (int setIndex, int bank) const
{
    // The returned bank is part of its set, so the pointer must not outlive the set, for example
    // across deleteProgramSet.
    if (auto* s = getSet (setIndex); s != nullptr && isValidBank (bank))
        return &s->banks[(size_t) bank];

    return nullptr;
}

//==============================================================================
juce::StringArray MidiProgramManager::getProgramSetNames() const
{
    // General MIDI goes first so that a name's position in this list is the set index the other
    // methods take.
    juce::StringArray names (TRANS ("General MIDI"));

    for (auto* s : sets)
        names.add (s->name);

    return names;
}

// Returns the first match when sets share a name. An unknown name gives 0 and so can't be told
// from General MIDI.
int MidiProgramManager::getProgramSetIndex (const juce::String& name) const
{
    for (int i = 0; i < sets.size(); ++i)
        if (sets.getUnchecked (i)->name == name)
            return i + 1;

    return 0;
}

juce::String MidiProgramManager::getDefaultProgramSetName() const
{
    // Falls back to General MIDI once no stored set carries the name Custom.
    return getProgramSetIndex (TRANS ("Custom")) > 0 ? TRANS ("Custom") : TRANS ("General MIDI");
}

juce::String MidiProgramManager::getBankName (int setIndex, int bank) const
{
    if (! isValidBank (bank))
        return {};

    // An emptied bank name counts as unset and shows the default again; set 0, which has no stored
    // banks, gets default names too.
    if (auto* b = getBank (setIndex, bank); b != nullptr && b->name.isNotEmpty())
        return b->name;

    return defaultBankName (bank);
}

int MidiProgramManager::getBankNumber (int setIndex, int bank) const
{
    if (! isValidBank (bank))
        return 0;

    if (auto* b = getBank (setIndex, bank))
        return b->number;

    return bank;
}

juce::String MidiProgramManager::getProgramName (int setIndex, int bank, int program) const
{
    auto* s = getSet (setIndex);

    // General MIDI has no banks; an index naming no stored set reads as General MIDI too.
    if (s == nullptr)
        return getGeneralMidiProgramName (program);

    // A bank out of range gives null here and so ends at the default name, just like a program
    // without a stored one.
    if (auto* b = getBank (setIndex, bank))
        if (auto i = b->programs.find (program); i != b->programs.end())
            return i->second;

    return getDefaultProgramName (program, s->zeroBased);
}

bool MidiProgramManager::isZeroBased (int setIndex) const
{
    auto* s = getSet (setIndex);
    return s != nullptr && s->zeroBased;
}

juce::String MidiProgramManager::getDefaultProgramName (int program, bool zeroBased)
{
    return TRANS ("Patch") + " " + juce::String (program % 128 + (zeroBased ? 1 : 0));
}

juce::String MidiProgramManager::getGeneralMidiProgramName (int program)
{
    // The range is tested first because JUCE returns a null pointer for a number outside 0 to 127,
    // which must not reach the translation.
    if (juce::isPositiveAndBelow (program, 128))
        return TRANS (juce::MidiMessage::getGMInstrumentName (program));

    return {};
}

juce::String MidiProgramManager::getGeneralMidiPercussionName (int note)
{
    // The null test is needed besides the range test: JUCE names only part of the notes, so note
    // 20 is in range but has no percussion name and gives an empty string.
    if (auto* name = juce::isPositiveAndBelow (note, 128) ? juce::MidiMessage::getRhythmInstrumentName (note) : nullptr)
        return TRANS (name);

    return {};
}

//==============================================================================
void MidiProgramManager::setProgramName (int setIndex, int bank, int program, const juce::String& name)
{
    // With set index 0 or a bad bank nothing happens, so the General MIDI names can't be edited.
    if (auto* b = getBank (setIndex, bank))
        b->programs[program] = name;
}

// Erases the entry instead of storing an empty name, so that getProgramName finds nothing and
// falls back to the default.
void MidiProgramManager::clearProgramName (int setIndex, int bank, int program)
{
    if (auto* b = getBank (setIndex, bank))
        b->programs.erase (program);
}

void MidiProgramManager::setBankName (int setIndex, int bank, const juce::String& name)
{
    if (auto* b = getBank (setIndex, bank))
        b->name = name;
}

void MidiProgramManager::setBankNumber (int setIndex, int bank, int number)
{
    if (auto* b = getBank (setIndex, bank))
        b->number = number;
}

void MidiProgramManager::setZeroBased (int setIndex, bool zeroBased)
{
    if (auto* s = getSet (setIndex))
        s->zeroBased = zeroBased;
}

//==============================================================================
void MidiProgramManager::addNewProgramSet (const juce::String& name)
{
    sets.add (new ProgramSet())->name = name;
    saveSets();
}

void MidiProgramManager::addNewProgramSet (const juce::String& name, const juce::XmlElement& setToLoad)
{
    auto* set = sets.add (new ProgramSet());
    set->loadFrom (setToLoad);
    // Set after loading, since loadFrom replaces the name with the one in the XML.
    set->name = name;
    saveSets();
}

void MidiProgramManager::deleteProgramSet (int setIndex)
{
    // The sets behind the deleted one move down by one, so any higher set index held elsewhere
    // must be looked up again. Index 0 deletes nothing.
    if (getSet (setIndex) != nullptr)
        sets.remove (setIndex - 1);

    saveSets();
}

void MidiProgramManager::saveSets() const
{
    juce::XmlElement xml (SettingKeys::midiProgramManager.name);    // named after its setting
    xml.setAttribute ("createdRootGroup", "1");

    // Runs from last to first because each set is put at the front; this keeps the order, and with
    // it the set indexes, at the next load.
    for (auto i = sets.size(); --i >= 0;)
        xml.prependChildElement (sets.getUnchecked (i)->createXml().release());

    GlobalFunctions::setUserSettingNode (SettingKeys::midiProgramManager, xml);
}

//==============================================================================
juce::File MidiProgramManager::getPatchNamesZipFile() const
{
    // Without a temp folder the result is an empty File, which the callers catch with
    // existsAsFile, as they do after a failed write.
    auto* holder = getTempFolderHolder();

    if (holder == nullptr)
        return {};

    auto file = holder->getTempFile ("patchnames.zip");
    auto embedded = getEmbeddedArchive();

    // Any other file of that name (an old version, a damaged or planted one) is written over.
    if (file.existsAsFile() && file.getSize() == (juce::int64) embedded.getSize())
    {
        // The size was compared first, so the file is read in full only when it could match.
        juce::MemoryBlock existing;

        if (file.loadFileAsData (existing) && existing == embedded)
            return file;
    }

    file.getParentDirectory().createDirectory();
    // The archive is written to a temporary file and then swapped in, so a failed write never
    // leaves half an archive under the real name.
    juce::TemporaryFile temp (file);

    if (auto out = std::make_unique<juce::FileOutputStream> (temp.getFile(), 8192); out->openedOk())
    {
        auto written = out->write (embedded.getData(), embedded.getSize());
        // Destroying the stream flushes its buffer and closes the file, which has to happen before
        // the file is moved over the target.
        out.reset();

        if (written && temp.overwriteTargetFileWithTemporary())
            return file;
    }

    logError ("Couldn't write the program-name archive: " + file.getFullPathName());
    return {};
}

juce::StringArray MidiProgramManager::getZipProgramSetNames() const
{
    juce::StringArray names;
    auto file = getPatchNamesZipFile();

    if (! file.existsAsFile())
        return names;

    juce::ZipFile zip (file);

    for (int i = 0; i < zip.getNumEntries(); ++i)
        names.add (zip.getEntry (i)->filename.upToLastOccurrenceOf (".", false, false));

    // Sorted without regard to case, so a position in this list is not a zip entry index;
    // getZipProgramSetText therefore searches by name.
    names.sort (true);
    return names;
}

juce::String MidiProgramManager::getZipProgramSetText (const juce::String& name) const
{
    auto file = getPatchNamesZipFile();

    if (! file.existsAsFile())
        return {};

    juce::ZipFile zip (file);

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        // Cuts the extension just as getZipProgramSetNames does, so names from that list match:
        // Synth.A.midnam is Synth.A in both. The first of two equal names wins.
        if (zip.getEntry (i)->filename.upToLastOccurrenceOf (".", false, false) == name)
        {
            // Declared after the zip, so the stream is destroyed before the archive it reads from.
            std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
            return in != nullptr ? in->readEntireStreamAsString() : juce::String();
        }
    }

    return {};
}

//==============================================================================
bool MidiProgramManager::exportProgramSet (int setIndex, const juce::File& file) const
{
    auto* s = getSet (setIndex);

    if (s == nullptr)
        return false;

    // The target is replaced only after the whole set has been written, so a failed export leaves
    // an existing file as it was.
    juce::TemporaryFile temp (file);
    auto xml = s->createXml();

    return xml->writeTo (temp.getFile())   // UTF-8, no DTD
            && temp.overwriteTargetFileWithTemporary();
}

bool MidiProgramManager::importProgramSet (int setIndex, const juce::File& file)
{
    std::unique_ptr<juce::XmlElement> xml;

    if (file.hasFileExtension ("midnam"))
    {
        xml = convertMidnamToProgramSet (file);
    }
    else
    {
        juce::MemoryBlock data;

        if (file.loadFileAsData (data))
            xml = parseWhole (data.getData(), data.getSize());
    }

    bool read = false;

    // A set index with no stored set returns false without a log entry, since the messages below
    // are about the file.
    if (auto* s = getSet (setIndex); s != nullptr && xml != nullptr)
    {
        // A file of some other kind would otherwise "import" as nothing and call it done.
        if (firstChildNamed (*xml, "bank") == nullptr)
        {
            logError ("The file holds no bank of program names: " + file.getFullPathName());
        }
        else
        {
            // loadFrom takes over the file's name, so the set's own is put back; otherwise
            // getProgramSetIndex would no longer find the set by its name.
            auto keptName = s->name;
            s->loadFrom (*xml);
            s->name = keptName;
            read = true;
        }
    }
    else if (xml == nullptr)
    {
        logError ("The file is not a readable set of program names: " + file.getFullPathName());
    }

    saveSets();
    return read;
}

//==============================================================================
namespace
{
    // One bank gathered from a midnam file, possibly from several patch lists. The programs stay
    // in file order, while the set of numbers tells which are already taken.
    struct MidnamBank
    {
        juce::String name;
        int high = 0, low = 0;
        std::vector<std::pair<int, juce::String>> programs;

        void addPatches (const juce::XmlElement& patchNameList)
        {
            for (auto* patch : childrenNamed (patchNameList, "Patch"))
            {
                auto patchName = patch->getStringAttribute ("Name");

                // Unnamed patches are skipped before their number is claimed: with number 5
                // unnamed, then Piano, then Organ, the bank gets Piano.
                if (patchName.isEmpty())
                    continue;

                auto number = patch->getIntAttribute ("ProgramChange");

                if (numbers.insert (number).second)   // the first name of a number wins
                    programs.emplace_back (number, patchName);
            }
        }

        std::set<int> numbers;
    };

    /** The banks in the order they first appear, found by name in a map: files may hold many. */
    struct MidnamBanks
    {
        MidnamBank& findOrAdd (const juce::String& name)
        {
            auto found = indexes.find (name);

            if (found != indexes.end())
                return banks[found->second];

            // The size before the push is the position the new bank is about to take, so this line
            // must come first.
            indexes.emplace (name, banks.size());
            banks.push_back ({ name });
            return banks.back();
        }

        // A deque keeps references to its elements valid while more are added at the end, so one
        // returned by findOrAdd survives later calls; a vector could move them.
        std::deque<MidnamBank> banks;
        std::map<juce::String, size_t> indexes;
    };

    std::unique_ptr<juce::XmlElement> parseMidnam (const juce::File& file)
    {
        juce::MemoryBlock data;

        if (! file.loadFileAsData (data))
            return {};

        // The file is first parsed as it stands, so the clean-up below touches only files that
        // fail.
        if (auto xml = parseWhole (data.getData(), data.getSize()))
            return xml;

        // Some files carry bytes before the declaration or zeros inside: keep the markup only,
        // as UTF-8 when it is, else as Latin-1.
        auto* bytes = static_cast<char*> (data.getData());

        // A zero byte would end a JUCE string early and lose the markup after it; a space keeps
        // the rest.
        for (size_t i = 0; i < data.getSize(); ++i)
            if (bytes[i] == 0)
                bytes[i] = ' ';

        auto text = OutsideText::fromBytes (data.getData(), data.getSize());
        // In xx<a></a>y the first bracket is at 2 and the last at 8, and since the end of a
        // substring is exclusive, 2 to 9 yields <a></a>.
        auto start = text.indexOfChar ('<'), end = text.lastIndexOfChar ('>');

        if (start < 0 || end < start)
            return {};

        return parseWhole (text.substring (start, end + 1));
    }
}

// Builds the bank and program layout that ProgramSet::loadFrom reads, so that an import treats
// both kinds of file alike. Returns null when the file can't be parsed, has no MasterDeviceNames
// directly under its root, or yields no named program.
std::unique_ptr<juce::XmlElement> MidiProgramManager::convertMidnamToProgramSet (const juce::File& file)
{
    auto doc = parseMidnam (file);

    if (doc == nullptr)
        return {};

    auto* master = firstChildNamed (*doc, "MasterDeviceNames");

    if (master == nullptr)
        return {};

    // Gathered in a stream: appending to a string copies it whole each time.
    juce::MemoryOutputStream setName;

    if (auto* maker = firstChildNamed (*master, "Manufacturer"))
        setName << maker->getAllSubText();

    // Several models are joined by spaces, as in Maker A B; the trim further down removes the
    // leading space when there is no manufacturer.
    for (auto* model : childrenNamed (*master, "Model"))
        setName << " " << model->getAllSubText();

    MidnamBanks found;

    // These lists are read before the channel sets, so where a PatchBank of the same name repeats
    // a program number, the name found here stays.
    for (auto* list : childrenNamed (*master, "PatchNameList"))
        found.findOrAdd (list->getStringAttribute ("Name")).addPatches (*list);

    for (auto* channelSet : childrenNamed (*master, "ChannelNameSet"))
    {
        for (auto* patchBank : childrenNamed (*channelSet, "PatchBank"))
        {
            // A bank name repeated in several channel sets leads to the same entry; its programs
            // are merged, and its high and low come from the last commands read.
            auto& bank = found.findOrAdd (patchBank->getStringAttribute ("Name"));

            if (auto* commands = firstChildNamed (*patchBank, "MIDICommands"))
            {
                for (auto* cc : childrenNamed (*commands, "ControlChange"))
                {
                    // A missing attribute would read as 0, and control 0 sets the high part, so an
                    // incomplete command could overwrite a good value.
                    if (! (cc->hasAttribute ("Control") && cc->hasAttribute ("Value")))
                        continue;

                    auto control = cc->getIntAttribute ("Control");

                    // Controllers 0 and 32 are MIDI's two bank select messages. Values 1 and 3
                    // become high 1 and low 3, which Bank::loadFrom turns into number 259.
                    if (control == 0)
                        bank.high = cc->getIntAttribute ("Value");
                    else if (control == 32)
                        bank.low = cc->getIntAttribute ("Value");
                }
            }

            if (auto* list = firstChildNamed (*patchBank, "PatchNameList"))
                bank.addPatches (*list);
        }
    }

    std::vector<const MidnamBank*> banks;

    // Pointers are taken only now that no more banks are added. Banks without programs are left
    // out, so they don't use up the limited slots that loadFrom fills by position.
    for (auto& b : found.banks)
        if (! b.programs.empty())
            banks.push_back (&b);

    if (banks.empty())
        return {};

    auto xml = std::make_unique<juce::XmlElement> ("ProgramSet");
    xml->setAttribute ("name", setName.toString().trim());

    addChildrenInOrder (*xml, banks, [] (const MidnamBank* b)
    {
        auto bank = std::make_unique<juce::XmlElement> ("bank");
        bank->setAttribute ("name", b->name);
        bank->setAttribute ("high", b->high);
        bank->setAttribute ("low", b->low);

        addChildrenInOrder (*bank, b->programs, [] (const auto& program)
        {
            auto p = std::make_unique<juce::XmlElement> ("program");
            p->setAttribute ("name", program.second);
            p->setAttribute ("number", program.first);
            return p;
        });

        return bank;
    });

    return xml;
}

} // namespace fervaline_engine
