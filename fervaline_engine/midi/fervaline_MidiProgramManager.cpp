#include "fervaline_MidiProgramManager.h"
#include "fervaline_PatchNamesArchive.h"
#include "../utilities/fervaline_GlobalFunctions.h"
#include "../utilities/fervaline_TempFolderHolder.h"
#include "../utilities/fervaline_OutsideXml.h"
#include "../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

namespace
{
    bool isValidBank (int bank) noexcept    { return juce::isPositiveAndBelow (bank, MidiProgramManager::numBanks); }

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

    bool readsAsTrue (const juce::String& text)
    {
        return text.startsWithChar ('1') || text.startsWithIgnoreCase ("t") || text.startsWithIgnoreCase ("y");
    }

    /** Null for a text with any parse error: the toolkit's reader would hand back a broken
        file's first elements as if they were the whole document. */
    std::unique_ptr<juce::XmlElement> parseWhole (const juce::String& text)
    {
        juce::String error;
        return OutsideXml::parseXml (text, error);
    }

    std::unique_ptr<juce::XmlElement> parseWhole (const juce::File& file)
    {
        return parseWhole (file.loadFileAsString());
    }

    juce::MemoryBlock getEmbeddedArchive()
    {
        return { PatchNamesArchive::getData(), PatchNamesArchive::getSize() };
    }
}

//==============================================================================
void MidiProgramManager::Bank::loadFrom (const juce::XmlElement& xml)
{
    name = xml.getStringAttribute ("name");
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

    for (auto& [programNumber, programName] : programs)
    {
        auto* p = xml->createNewChildElement ("program");
        p->setAttribute ("number", programNumber);
        p->setAttribute ("name", programName);
    }

    return xml;
}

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

    for (auto& bank : banks)
        xml->addChildElement (bank.createXml().release());

    return xml;
}

//==============================================================================
MidiProgramManager::MidiProgramManager()
{
    auto stored = GlobalFunctions::getUserSettingXml (settingName);

    if (stored != nullptr)
    {
        for (auto* child : stored->getChildIterator())
        {
            auto* set = sets.add (new ProgramSet());
            set->loadFrom (*child);
        }

        if (readsAsTrue (stored->getStringAttribute ("createdRootGroup")))
            return;
    }

    sets.add (new ProgramSet())->name = TRANS ("Custom");
    saveAll();
}

MidiProgramManager::~MidiProgramManager()
{
    clearSingletonInstance();
}

MidiProgramManager::ProgramSet* MidiProgramManager::getSet (int setIndex) const
{
    return setIndex >= 1 ? sets[setIndex - 1] : nullptr;
}

MidiProgramManager::Bank* MidiProgramManager::getBank (int setIndex, int bank) const
{
    if (auto* s = getSet (setIndex); s != nullptr && isValidBank (bank))
        return &s->banks[(size_t) bank];

    return nullptr;
}

//==============================================================================
juce::StringArray MidiProgramManager::getProgramSetNames() const
{
    juce::StringArray names (TRANS ("General MIDI"));

    for (auto* s : sets)
        names.add (s->name);

    return names;
}

int MidiProgramManager::getProgramSetIndex (const juce::String& name) const
{
    for (int i = 0; i < sets.size(); ++i)
        if (sets.getUnchecked (i)->name == name)
            return i + 1;

    return 0;
}

juce::String MidiProgramManager::getDefaultProgramSetName() const
{
    return getProgramSetIndex (TRANS ("Custom")) > 0 ? TRANS ("Custom") : TRANS ("General MIDI");
}

juce::String MidiProgramManager::getBankName (int setIndex, int bank) const
{
    if (! isValidBank (bank))
        return {};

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
    if (juce::isPositiveAndBelow (program, 128))
        return TRANS (juce::MidiMessage::getGMInstrumentName (program));

    return {};
}

juce::String MidiProgramManager::getGeneralMidiPercussionName (int note)
{
    if (auto* name = juce::isPositiveAndBelow (note, 128) ? juce::MidiMessage::getRhythmInstrumentName (note) : nullptr)
        return TRANS (name);

    return {};
}

//==============================================================================
void MidiProgramManager::setProgramName (int setIndex, int bank, int program, const juce::String& name)
{
    if (auto* b = getBank (setIndex, bank))
        b->programs[program] = name;
}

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
    saveAll();
}

void MidiProgramManager::addNewProgramSet (const juce::String& name, const juce::XmlElement& setToLoad)
{
    auto* set = sets.add (new ProgramSet());
    set->loadFrom (setToLoad);
    set->name = name;
    saveAll();
}

void MidiProgramManager::deleteProgramSet (int setIndex)
{
    if (getSet (setIndex) != nullptr)
        sets.remove (setIndex - 1);

    saveAll();
}

void MidiProgramManager::saveAll() const
{
    juce::XmlElement xml (settingName);
    xml.setAttribute ("createdRootGroup", "1");

    for (auto* s : sets)
        xml.addChildElement (s->createXml().release());

    GlobalFunctions::setUserSettingXml (settingName, xml);
}

//==============================================================================
juce::File MidiProgramManager::getPatchNamesZipFile() const
{
    auto* holder = getTempFolderHolder();

    if (holder == nullptr)
        return {};

    auto file = holder->getTempFile ("patchnames.zip");
    auto embedded = getEmbeddedArchive();

    // Any other file of that name (an old version, a damaged or planted one) is written over.
    if (file.existsAsFile() && file.getSize() == (juce::int64) embedded.getSize())
    {
        juce::MemoryBlock existing;

        if (file.loadFileAsData (existing) && existing == embedded)
            return file;
    }

    file.getParentDirectory().createDirectory();
    juce::TemporaryFile temp (file);

    if (auto out = std::make_unique<juce::FileOutputStream> (temp.getFile(), 8192); out->openedOk())
    {
        auto written = out->write (embedded.getData(), embedded.getSize());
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
        if (zip.getEntry (i)->filename.upToLastOccurrenceOf (".", false, false) == name)
        {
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

    juce::TemporaryFile temp (file);
    auto xml = s->createXml();

    return xml->writeTo (temp.getFile())   // UTF-8, no DTD
            && temp.overwriteTargetFileWithTemporary();
}

bool MidiProgramManager::importProgramSet (int setIndex, const juce::File& file)
{
    std::unique_ptr<juce::XmlElement> xml;

    if (file.hasFileExtension ("midnam"))
        xml = convertMidnamToProgramSet (file);
    else
        xml = parseWhole (file);

    bool read = false;

    if (auto* s = getSet (setIndex); s != nullptr && xml != nullptr)
    {
        auto keptName = s->name;
        s->loadFrom (*xml);
        s->name = keptName;
        read = true;
    }

    saveAll();
    return read;
}

//==============================================================================
namespace
{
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

                if (patchName.isEmpty())
                    continue;

                auto number = patch->getIntAttribute ("ProgramChange");
                auto known = std::any_of (programs.begin(), programs.end(), [number] (auto& p) { return p.first == number; });

                if (! known)   // the first name of a number wins
                    programs.emplace_back (number, patchName);
            }
        }
    };

    MidnamBank& findOrAddBank (std::vector<MidnamBank>& banks, const juce::String& name)
    {
        for (auto& b : banks)
            if (b.name == name)
                return b;

        banks.push_back ({ name });
        return banks.back();
    }

    std::unique_ptr<juce::XmlElement> parseMidnam (const juce::File& file)
    {
        if (auto xml = parseWhole (file))
            return xml;

        // Some files carry bytes before the declaration or zeros inside: keep the markup only.
        juce::MemoryBlock data;

        if (! file.loadFileAsData (data))
            return {};

        auto* bytes = static_cast<char*> (data.getData());

        for (size_t i = 0; i < data.getSize(); ++i)
            if (bytes[i] == 0)
                bytes[i] = ' ';

        auto text = data.toString();
        auto start = text.indexOfChar ('<'), end = text.lastIndexOfChar ('>');

        if (start < 0 || end < start)
            return {};

        return parseWhole (text.substring (start, end + 1));
    }
}

std::unique_ptr<juce::XmlElement> MidiProgramManager::convertMidnamToProgramSet (const juce::File& file)
{
    auto doc = parseMidnam (file);

    if (doc == nullptr)
        return {};

    auto* master = firstChildNamed (*doc, "MasterDeviceNames");

    if (master == nullptr)
        return {};

    juce::String setName;

    if (auto* maker = firstChildNamed (*master, "Manufacturer"))
        setName = maker->getAllSubText();

    for (auto* model : childrenNamed (*master, "Model"))
        setName << " " << model->getAllSubText();

    std::vector<MidnamBank> banks;

    for (auto* list : childrenNamed (*master, "PatchNameList"))
        findOrAddBank (banks, list->getStringAttribute ("Name")).addPatches (*list);

    for (auto* channelSet : childrenNamed (*master, "ChannelNameSet"))
    {
        for (auto* patchBank : childrenNamed (*channelSet, "PatchBank"))
        {
            auto& bank = findOrAddBank (banks, patchBank->getStringAttribute ("Name"));

            if (auto* commands = firstChildNamed (*patchBank, "MIDICommands"))
            {
                for (auto* cc : childrenNamed (*commands, "ControlChange"))
                {
                    if (! (cc->hasAttribute ("Control") && cc->hasAttribute ("Value")))
                        continue;

                    auto control = cc->getIntAttribute ("Control");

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

    banks.erase (std::remove_if (banks.begin(), banks.end(), [] (auto& b) { return b.programs.empty(); }), banks.end());

    if (banks.empty())
        return {};

    auto xml = std::make_unique<juce::XmlElement> ("ProgramSet");
    xml->setAttribute ("name", setName.trim());

    for (auto& b : banks)
    {
        auto* bank = xml->createNewChildElement ("bank");
        bank->setAttribute ("name", b.name);
        bank->setAttribute ("high", b.high);
        bank->setAttribute ("low", b.low);

        for (auto& [number, name] : b.programs)
        {
            auto* p = bank->createNewChildElement ("program");
            p->setAttribute ("name", name);
            p->setAttribute ("number", number);
        }
    }

    return xml;
}

} // namespace fervaline_engine
