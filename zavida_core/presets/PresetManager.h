#pragma once

namespace zavida
{
    /** Knows every preset the plug-in can offer, keyed by id: preset files anywhere
        below the preset root (rescanned whenever a file there changes, on a thread every
        instance shares) and preset streams held in memory. Loads a preset into the parameter manager,
        saves the parameter state as a preset file and tells its listeners when the
        list or the current preset changes. */
    class PresetManager : private juce::AsyncUpdater
    {
    public:
        using Preset = zavida::Preset;
        using BinaryPreset = zavida::BinaryPreset;
        using PresetDataFlags = zavida::PresetDataFlags;
        using PresetData = zavida::PresetData;
        using Filter = std::pair<PresetDataFlags, PresetData>;
        using Comparison = std::function<bool (const Preset&, const Preset&)>;

        /** Files larger than this are not presets (ours are a few kilobytes); the scan
            skips them and loading one fails, without reading them. */
        static constexpr juce::int64 maxPresetFileBytes = 16 * 1024 * 1024;

        /** The metadata tree must lie within this many bytes at the start of a stream. */
        static constexpr size_t maxMetadataBytes = 1024 * 1024;

        class Listener
        {
        public:
            virtual ~Listener() = default;
            virtual void presetLoaded (const std::optional<Preset>& preset) = 0;
            virtual void presetListUpdated() = 0;
        };

        /** Keeps a listener registered for as long as it lives. */
        class [[nodiscard]] ListenerRegistration
        {
        public:
            ListenerRegistration() = default;
            ListenerRegistration (ListenerRegistration&& other) noexcept;
            ListenerRegistration& operator= (ListenerRegistration&& other) noexcept;
            ~ListenerRegistration();

            void reset();

        private:
            friend class PresetManager;
            ListenerRegistration (PresetManager& owner, Listener& listener) noexcept;

            PresetManager* manager = nullptr;
            Listener* listener = nullptr;
        };

        PresetManager (ParameterManager& parameterManager, const juce::File& presetRoot, const juce::String& extension);
        ~PresetManager();

        ListenerRegistration addListener (Listener& listener);

        void addBinaryPreset (const void* data, size_t size);
        void updatePresets();

        std::vector<Preset> getAllPresets (const Comparison& comparison = {}) const;
        std::vector<Preset> getUniqueEntries (PresetDataFlags field, const std::vector<Filter>& filters) const;

        void loadPreset (const Preset& preset);
        bool loadPreset (const void* data, size_t size);
        bool loadPreset (const juce::File& file);

        void savePreset (std::optional<Preset> preset, const juce::File& file);

        /** Appends the metadata tree of the current preset, or an empty one, to the block. */
        void saveLastPresetState (juce::MemoryBlock& destination) const;

        /** Makes a preset read from a state blob current and tells the listeners. */
        void restoreCurrentPreset (std::optional<Preset> preset);

        /** Reads a metadata tree and leaves the stream at the first byte after it; on
            failure the result is empty and the stream's position is undefined. */
        static std::optional<Preset> getPresetFromStream (juce::InputStream* stream);

        const std::optional<Preset>& getCurrentPreset() const noexcept { return currentPreset; }

        void setUserDirectory (const juce::File& directory);
        juce::File getUserDirectory() const { return userDirectory; }
        juce::File getRootDirectory() const { return rootDirectory; }
        const juce::String& getPresetExtension() const noexcept { return presetExtension; }

    private:
        /** Tells the listeners of a list the watcher's thread changed, on the message thread. */
        void handleAsyncUpdate() override;

        /** Reads a file's metadata tree as a preset listed under the file's own name
            and folder. maxBytes bounds what is read: the scan needs only the metadata,
            a load the whole file. */
        std::optional<Preset> readPresetFile (const juce::File& file, juce::MemoryBlock& bytes, size_t& metadataLength,
                                              bool wholeFile) const;
        bool loadStateBytes (const void* data, size_t size);
        void insertIfAbsent (const Preset& preset);
        void tellListUpdated();
        void tellLoaded (const std::optional<Preset>& preset);
        void launchChooser (std::unique_ptr<juce::FileChooser> chooser, int flags,
                            std::function<void (const juce::FileChooser&)> then);
        bool writePresetFile (const Preset& preset, const juce::File& file);

        ParameterManager& parameterManager;
        juce::File userDirectory;
        juce::File rootDirectory;
        juce::String presetExtension;
        juce::CriticalSection presetLock;
        std::map<juce::Uuid, Preset> presets;
        // in the order they were added; locked, since the host's thread adds listeners (a new
        // instance's parts) while the plug-in's message thread may be telling them
        juce::Array<Listener*, juce::CriticalSection> listeners;
        std::atomic<bool> shuttingDown { false };
        std::unique_ptr<PresetFolderWatcher::Registration> watcherRegistration;
        std::unique_ptr<juce::FileChooser> fileChooser;
        std::optional<Preset> currentPreset;

        JUCE_DECLARE_NON_COPYABLE (PresetManager)
    };
}
