/*
 * Keeps the list of presets and the current one, and carries presets between files or memory and
 * the parameter manager. A preset is a metadata tree followed directly by a state tree;
 * getPresetFromStream finds where the first ends, the load functions hand the rest to the
 * parameter manager, and writePresetFile writes both in that order. The list is a map keyed by id,
 * so a preset stays the same one under another name. Rescans can run on the folder watcher's
 * thread, so each access to the map takes presetLock. A load or save changes the current preset
 * only after its data has been accepted or written, and then tells the listeners.
 */
#include <cstdio>

namespace zavida
{
    namespace
    {
        bool readRegularFile (const juce::File& file, size_t limit, juce::MemoryBlock& bytes)
        {
            return platform::readStartOfRegularFile (file, limit, PresetManager::maxPresetFileBytes, bytes);
        }

        // A default Preset holds an empty juce::File, the variant's first alternative, and so does
        // not count as binary.
        bool isBinary (const Preset& preset)
        {
            return std::holds_alternative<BinaryPreset> (preset.source);
        }

        /** Replaces a file in one step, so that its name never shows a half-written file
            (a rename on Linux; on Windows, where a rename does not replace, a replacement). */
        bool replaceFile (const juce::File& written, const juce::File& target)
        {
            return written.replaceFileIn (target);
        }
    }

    //==============================================================================
    PresetManager::ListenerRegistration::ListenerRegistration (PresetManager& owner, Listener& l) noexcept
        : manager (&owner), listener (&l) {}

    // The moved-from registration is left with null pointers, so its destructor does not remove
    // the listener that this one now stands for.
    PresetManager::ListenerRegistration::ListenerRegistration (ListenerRegistration&& other) noexcept
        : manager (std::exchange (other.manager, nullptr)), listener (std::exchange (other.listener, nullptr)) {}

    PresetManager::ListenerRegistration& PresetManager::ListenerRegistration::operator= (ListenerRegistration&& other) noexcept
    {
        if (this != &other)
        {
            // The listener held until now has to leave its own manager before the pointers are
            // overwritten, or nothing would remove it later.
            reset();
            manager = std::exchange (other.manager, nullptr);
            listener = std::exchange (other.listener, nullptr);
        }

        return *this;
    }

    PresetManager::ListenerRegistration::~ListenerRegistration() { reset(); }

    // Clearing the pointers makes a second call harmless. The manager is held by plain pointer, so
    // a registration must be reset or destroyed before its manager is.
    void PresetManager::ListenerRegistration::reset()
    {
        if (manager != nullptr)
            manager->listeners.removeAllInstancesOf (listener);

        manager = nullptr;
        listener = nullptr;
    }

    //==============================================================================
    //==============================================================================
    PresetManager::PresetManager (ParameterManager& manager, const juce::File& presetRoot, const juce::String& extension)
        : parameterManager (manager),
          userDirectory (presetRoot.getChildFile ("User/")),
          rootDirectory (presetRoot),
          presetExtension (extension.trim())
    {
        // The first scan runs here, so the list is filled when the constructor returns.
        // Registering comes last because from then on the watcher's thread may call updatePresets
        // on this object.
        updatePresets();
        watcherRegistration = std::make_unique<PresetFolderWatcher::Registration> (rootDirectory, [this] { updatePresets(); });
    }

    PresetManager::~PresetManager()
    {
        // a rescan of ours on the watcher's thread stops at the next file
        shuttingDown = true;
        // Dropping the registration waits for a rescan of ours in progress. Only then is the
        // pending update cancelled; the other way round, that rescan could queue a new one for an
        // object about to go.
        watcherRegistration.reset();
        cancelPendingUpdate();
    }

    // Runs on the message thread after updatePresets has finished on another one. Several triggers
    // before it runs lead to a single call.
    void PresetManager::handleAsyncUpdate()
    {
        tellListUpdated();
    }

    // The caller has to keep the returned registration, since its destructor takes the listener
    // out again. Adding a listener twice still leaves one entry, so it is told once.
    PresetManager::ListenerRegistration PresetManager::addListener (Listener& listener)
    {
        listeners.addIfNotAlreadyThere (&listener);
        return ListenerRegistration (*this, listener);
    }

    // Listeners may remove themselves (or others) while being told, so each call walks
    // a copy and skips whoever has left in the meantime.
    void PresetManager::tellListUpdated()
    {
        const auto told = listeners;

        for (auto* listener : told)
            if (listeners.contains (listener))
                listener->presetListUpdated();
    }

    void PresetManager::tellLoaded (const std::optional<Preset>& preset)
    {
        const auto told = listeners;

        for (auto* listener : told)
            if (listeners.contains (listener))
                listener->presetLoaded (preset);
    }

    // This moves the folder where the file dialogs open; the scan goes on walking rootDirectory.
    void PresetManager::setUserDirectory (const juce::File& directory)
    {
        userDirectory = directory;
    }

    //==============================================================================
    std::optional<Preset> PresetManager::getPresetFromStream (juce::InputStream* stream)
    {
        if (stream == nullptr)
            return std::nullopt;

        // The read below usually runs past the metadata, so the starting point is kept to work out
        // where the metadata ends.
        const auto start = stream->getPosition();
        juce::MemoryBlock head;
        stream->readIntoMemoryBlock (head, static_cast<ssize_t> (maxMetadataBytes));

        size_t length = 0;
        const auto tree = CompleteTreeReader::read (head.getData(), head.getSize(), length);

        // An unreadable tree is invalid and has no type, so this one test turns away both damaged
        // data and trees of another kind.
        if (! tree.hasType (Preset::metadataType))
            return std::nullopt;

        // Leaves the stream at the first byte after the metadata. With a start of 0, 500 bytes
        // read and a tree of 120, the position goes from 500 back to 120.
        stream->setPosition (start + static_cast<juce::int64> (length));
        return Preset (tree);
    }

    // On success metadataLength is the offset in bytes at which the state begins. A scan needs the
    // metadata alone and passes wholeFile as false; a load passes true so that the state is in
    // bytes as well.
    std::optional<Preset> PresetManager::readPresetFile (const juce::File& file, juce::MemoryBlock& bytes,
                                                         size_t& metadataLength, bool wholeFile) const
    {
        metadataLength = 0;

        if (! readRegularFile (file, wholeFile ? static_cast<size_t> (maxPresetFileBytes) : maxMetadataBytes, bytes))
            return std::nullopt;

        // The stream reads the block in place without copying it, so its position is also an
        // offset into bytes.
        juce::MemoryInputStream input (bytes, false);
        auto preset = getPresetFromStream (&input);

        if (! preset.has_value())
            return std::nullopt;

        metadataLength = static_cast<size_t> (input.getPosition());

        // listed names and categories come from the file system, not from what the file says
        preset->name = file.getFileNameWithoutExtension();
        // The nearest folder alone counts: a file in User/Bass/Dark is listed under Dark.
        preset->category = file.getParentDirectory().getFileNameWithoutExtension();
        preset->source = file;
        return preset;
    }

    void PresetManager::addBinaryPreset (const void* data, size_t size)
    {
        if (data == nullptr)
            return;

        juce::MemoryInputStream input (data, size, false);
        auto preset = getPresetFromStream (&input);

        if (! preset.has_value())
            return;

        // The record points at the caller's bytes and does not copy them.
        preset->source = BinaryPreset { data, size };

        const juce::ScopedLock lock (presetLock);
        // An embedded preset replaces a listed one with the same id, for instance a file found by
        // the first scan.
        presets.insert_or_assign (preset->id, *preset);
        // The lock is still held while the listeners are told. It is re-entrant, so a listener may
        // call getAllPresets from its callback on this thread.
        tellListUpdated();
    }

    // Builds a new map beside the old one and swaps it in at the end, so readers of the list never
    // see a half-finished scan and are not held up while files are read.
    void PresetManager::updatePresets()
    {
        std::map<juce::Uuid, Preset> found;

        {
            const juce::ScopedLock lock (presetLock);

            // Embedded presets cannot be found on disk, so they are carried over. Going in first
            // also gives them precedence over files with the same id.
            for (const auto& [id, preset] : presets)
                if (isBinary (preset))
                    found.emplace (id, preset);
        }

        // Subfolders are walked too, but links are not followed, so a link back to a parent folder
        // cannot make the walk endless.
        for (const auto& entry : juce::RangedDirectoryIterator (rootDirectory, true, "*" + presetExtension,
                                                                juce::File::findFiles, juce::File::FollowSymlinks::no))
        {
            // Leaves without publishing, so an interrupted scan does not shorten the list.
            if (shuttingDown)
                return;

            juce::MemoryBlock bytes;
            size_t metadataLength = 0;

            // try_emplace keeps what is already there: of two files with the same id, the first
            // one met is listed. Files that do not start with preset metadata are passed over.
            if (auto preset = readPresetFile (entry.getFile(), bytes, metadataLength, false))
                found.try_emplace (preset->id, std::move (*preset));
        }

        {
            const juce::ScopedLock lock (presetLock);

            // Ids are unique within a map, so equal sizes and every old id found again mean equal
            // sets. A, B against A, C has equal sizes but fails at B.
            const auto sameIds = found.size() == presets.size()
                                 && std::all_of (presets.begin(), presets.end(),
                                                 [&found] (const auto& entry) { return found.count (entry.first) > 0; });

            if (sameIds)
                return;

            presets = std::move (found);
        }

        // listeners are told on the message thread: now when this is it, else soon
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            tellListUpdated();
        else
            triggerAsyncUpdate();
    }

    //==============================================================================
    std::vector<Preset> PresetManager::getAllPresets (const Comparison& comparison) const
    {
        // The records are copied under the lock and sorted after it is released, so a slow
        // comparison does not hold up a rescan.
        std::vector<Preset> all;

        {
            const juce::ScopedLock lock (presetLock);
            all.reserve (presets.size());

            for (const auto& [id, preset] : presets)
                all.push_back (preset);
        }

        // An empty comparison means the order of Preset's operator<, which is by name.
        if (comparison)
            std::sort (all.begin(), all.end(), comparison);
        else
            std::sort (all.begin(), all.end());

        return all;
    }

    // Gives one entry for each distinct value of the field among the presets that pass the
    // filters. With Deep and Sub in Bass and Air in Pad, asking for categories gives two entries,
    // Bass and Pad, with their names empty.
    std::vector<Preset> PresetManager::getUniqueEntries (PresetDataFlags field, const std::vector<Filter>& filters) const
    {
        auto candidates = getAllPresets();

        // Each filter thins out what the one before it left, so a preset must match all of them.
        // The captures are spelled out because C++17 lambdas cannot capture structured bindings
        // directly.
        for (const auto& [flag, value] : filters)
            candidates.erase (std::remove_if (candidates.begin(), candidates.end(),
                                              [flag = flag, &value = value] (const Preset& p) { return ! p.matchesData (flag, value); }),
                              candidates.end());

        std::vector<Preset> unique;

        for (const auto& candidate : candidates)
        {
            // For tags the whole list is the value and its order counts: Bass, Dark and Dark, Bass
            // give two entries.
            const auto value = candidate.getDataForType (field);
            const auto seen = std::find_if (unique.begin(), unique.end(),
                                            [&] (const Preset& p) { return p.getDataForType (field) == value; });

            if (seen != unique.end())
            {
                // the entry loads what it stands for: an embedded preset, never a file that shares its name
                if (isBinary (candidate) && ! isBinary (*seen))
                    seen->source = candidate.source;

                continue;
            }

            auto entry = candidate;

            // Clears the fields that were not asked for, as they would describe just the first
            // preset of the group. The source stays, so the entry can still be given to
            // loadPreset.
            if (field != PresetDataFlags::name)     entry.name = {};
            if (field != PresetDataFlags::category) entry.category = {};
            if (field != PresetDataFlags::tags)     entry.tags.clear();
            if (field != PresetDataFlags::creator)  entry.creator = {};
            if (field != PresetDataFlags::id)       entry.id = juce::Uuid::null();

            unique.push_back (std::move (entry));
        }

        // tag lists have no order among themselves
        if (field != PresetDataFlags::tags)
            std::sort (unique.begin(), unique.end(), [field] (const Preset& a, const Preset& b)
            {
                // Both values come from the same field and so hold the same type, which is why
                // std::get on the right-hand side cannot throw. Tags hold neither an id nor a
                // single text and must stay out of this sort.
                const auto left = a.getDataForType (field);
                const auto right = b.getDataForType (field);

                if (const auto* leftId = std::get_if<juce::Uuid> (&left))
                    return *leftId < std::get<juce::Uuid> (right);

                return std::get<juce::String> (left).compare (std::get<juce::String> (right)) < 0;
            });

        return unique;
    }

    //==============================================================================
    void PresetManager::insertIfAbsent (const Preset& preset)
    {
        const juce::ScopedLock lock (presetLock);

        // A listed id keeps its entry, so loading a preset does not overwrite what the list
        // already says about it.
        if (presets.count (preset.id) == 0)
        {
            presets.emplace (preset.id, preset);
            tellListUpdated();
        }
    }

    bool PresetManager::loadStateBytes (const void* data, size_t size)
    {
        // The parameter manager takes the size as an int; anything above 2147483647 would not
        // survive the cast.
        if (size > static_cast<size_t> (std::numeric_limits<int>::max()))
            return false;

        return parameterManager.loadPresetState (data, static_cast<int> (size));
    }

    // The source decides the way: bytes in memory are loaded directly, a file by its path. If no
    // file can be found, nothing changes and no one is told.
    void PresetManager::loadPreset (const Preset& preset)
    {
        if (const auto* binary = std::get_if<BinaryPreset> (&preset.source))
        {
            loadPreset (binary->data, binary->size);
            return;
        }

        const auto& file = std::get<juce::File> (preset.source);

        // The check has to come before the call, because loadPreset opens a file dialog when it is
        // given a file that does not exist.
        if (file.existsAsFile())
        {
            loadPreset (file);
            return;
        }

        // the file was moved or renamed; a rescan may have found it under its id
        juce::File moved;

        {
            // The path alone is copied under the lock; the loading itself happens after it is
            // released.
            const juce::ScopedLock lock (presetLock);
            const auto found = presets.find (preset.id);

            if (found != presets.end())
                if (const auto* foundFile = std::get_if<juce::File> (&found->second.source))
                    moved = *foundFile;
        }

        // Checked again for the same reason: without it a missing file would bring up the dialog.
        if (moved.existsAsFile())
            loadPreset (moved);
    }

    bool PresetManager::loadPreset (const void* data, size_t size)
    {
        if (data == nullptr)
            return false;

        juce::MemoryInputStream input (data, size, false);
        auto preset = getPresetFromStream (&input);

        if (! preset.has_value())
            return false;

        // The stream now stands right behind the metadata. Of 5000 bytes with 300 of metadata, the
        // state is the 4700 bytes from offset 300.
        const auto* state = static_cast<const char*> (data) + input.getPosition();
        const auto stateSize = size - static_cast<size_t> (input.getPosition());

        // a damaged state must not leave the list or the current preset changed either
        if (! ParameterManager::readStateTree (state, stateSize).isValid())
            return false;

        insertIfAbsent (*preset);

        // The current preset changes after the parameters have taken the state, so a refused state
        // leaves the former one current and the listeners untold.
        if (! loadStateBytes (state, stateSize))
            return false;

        currentPreset = preset;
        tellLoaded (currentPreset);
        return true;
    }

    bool PresetManager::loadPreset (const juce::File& file)
    {
        if (! file.existsAsFile())
        {
            // The dialog returns at once and its callback comes back here with the chosen file.
            // The callback checks that the file exists, or a cancelled dialog would open the next
            // one.
            launchChooser (std::make_unique<juce::FileChooser> ("Select preset to load.", userDirectory, "*" + presetExtension),
                           juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                           [this] (const juce::FileChooser& chooser)
                           {
                               const auto chosen = chooser.getResult();

                               if (chosen.existsAsFile())
                                   loadPreset (chosen);
                           });
            // True here means that the dialog was opened, not that a preset was loaded.
            return true;
        }

        juce::MemoryBlock bytes;
        size_t metadataLength = 0;
        // The state is used straight out of bytes below, so the block has to live until
        // loadStateBytes has returned.
        auto preset = readPresetFile (file, bytes, metadataLength, true);

        if (! preset.has_value())
            return false;

        const auto* state = static_cast<const char*> (bytes.getData()) + metadataLength;
        const auto stateSize = bytes.getSize() - metadataLength;

        if (! ParameterManager::readStateTree (state, stateSize).isValid())
            return false;

        preset->source = juce::File();
        insertIfAbsent (*preset);

        if (! loadStateBytes (state, stateSize))
            return false;

        currentPreset = preset;
        // Listeners get a copy, so one that loads another preset from its callback does not change
        // what the others are told.
        const auto loaded = currentPreset;
        tellLoaded (loaded);
        return true;
    }

    //==============================================================================
    void PresetManager::savePreset (std::optional<Preset> preset, const juce::File& file)
    {
        if (file == juce::File())
        {
            // An empty file means that the user is asked. The preset is captured by value because
            // the callback runs after this call has returned; a cancelled dialog gives an empty
            // file name and saves nothing.
            launchChooser (std::make_unique<juce::FileChooser> ("Select preset save location.", userDirectory, "*" + presetExtension),
                           juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                           [this, preset] (const juce::FileChooser& chooser)
                           {
                               const auto chosen = chooser.getResult();

                               if (chosen.getFileName().isNotEmpty())
                                   savePreset (preset, chosen);
                           });
            return;
        }

        // Without a preset the record starts with a new random id, so it is saved as a new preset
        // unless the target file already has an id.
        auto record = preset.value_or (Preset());

        // The name has to be filled in: metadata with an empty name is read back as "No Preset"
        // with a different id each time.
        if (record.name.isEmpty())
            record.name = file.getFileNameWithoutExtension();

        if (record.category.isEmpty())
            record.category = file.getParentDirectory().getFileName();

        if (file.isDirectory())
            return;

        if (file.existsAsFile())
        {
            // overwriting a preset keeps its identity
            juce::MemoryBlock head;

            // The start of the file is enough, as the id is in the metadata. If the old file is
            // not a readable preset, the record keeps its own id.
            if (readRegularFile (file, maxMetadataBytes, head))
            {
                juce::MemoryInputStream input (head, false);

                if (auto existing = getPresetFromStream (&input))
                    record.id = existing->id;
            }
        }

        {
            // a file that took an embedded preset's identity would take its place in the list
            const juce::ScopedLock lock (presetLock);
            const auto found = presets.find (record.id);

            if (found != presets.end() && isBinary (found->second))
                record.id = juce::Uuid();
        }

        record.source = file;

        // A failed write ends here, with the list and the current preset as they were.
        if (! writePresetFile (record, file))
            return;

        const juce::ScopedLock lock (presetLock);
        // Listed right away instead of waiting for the watcher, whose later rescan finds the id
        // already there. The lock is held until the function returns, so the listeners are told
        // under it.
        presets.insert_or_assign (record.id, record);
        currentPreset = record;
        const auto saved = currentPreset;
        tellListUpdated();
        tellLoaded (saved);
    }

    bool PresetManager::writePresetFile (const Preset& preset, const juce::File& file)
    {
        const auto folder = file.getParentDirectory();
        // The result is not looked at: if the folder could not be made, the output stream fails to
        // open below.
        folder.createDirectory();

        // Written beside the target under a name the scan never lists, then renamed over
        // it: the target's name always holds either the old file or the complete new one.
        const auto temporary = folder.getNonexistentChildFile (".preset-save-" + juce::Uuid().toString().substring (0, 12),
                                                               ".tmp", false);

        {
            // The enclosing block closes the file before the replacement, since Windows does not
            // normally let an open file be renamed.
            juce::FileOutputStream output (temporary, 16384);

            if (! output.openedOk())
            {
                temporary.deleteFile();
                return false;
            }

            // Both calls have to come before copyState, which takes the tree as it stands at that
            // moment.
            parameterManager.flushParamsToTree();
            parameterManager.saveLfoData();

            juce::MemoryBlock state;
            {
                // The stream's own block matters: its destructor trims the memory to the bytes
                // written, and the size is used below.
                juce::MemoryOutputStream stateStream (state, false);
                parameterManager.getValueTreeState()->copyState().writeToStream (stateStream);
            }

            // No length is stored between the two trees; a reader finds the start of the state by
            // parsing the metadata, so nothing may be written in between.
            preset.serialize().writeToStream (output);
            output.write (state.getData(), state.getSize());
            // Output is buffered, so a full disk may show up only at this flush; the status is
            // therefore tested after it.
            output.flush();

            if (output.getStatus().failed())
            {
                temporary.deleteFile();
                return false;
            }
        }

        if (! replaceFile (temporary, file))
        {
            temporary.deleteFile();
            return false;
        }

        return true;
    }

    void PresetManager::saveLastPresetState (juce::MemoryBlock& destination) const
    {
        // Appends to the destination and keeps what it already holds. With no current preset an
        // empty metadata tree is written, which reads back as "No Preset".
        juce::MemoryOutputStream output (destination, true);
        const auto metadata = currentPreset.has_value() ? currentPreset->serialize() : juce::ValueTree (Preset::metadataType);
        metadata.writeToStream (output);
    }

    // Changes just which preset counts as current and tells the listeners; the parameters and the
    // list stay as they are. An empty optional means that there is none.
    void PresetManager::restoreCurrentPreset (std::optional<Preset> preset)
    {
        currentPreset = std::move (preset);
        tellLoaded (currentPreset);
    }

    void PresetManager::launchChooser (std::unique_ptr<juce::FileChooser> chooser, int flags,
                                       std::function<void (const juce::FileChooser&)> then)
    {
        // launching a dialog closes the one before it
        fileChooser = std::move (chooser);
        // The call returns while the dialog is still open, so the chooser has to live on in the
        // member until the callback has run.
        fileChooser->launchAsync (flags, std::move (then));
    }
}
