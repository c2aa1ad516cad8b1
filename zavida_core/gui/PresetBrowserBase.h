/*
 * Declares the parts of the preset browser as base classes, with virtual factory methods through
 * which a subclass can supply its own lists, wrappers and rows. Ownership runs downwards: the
 * window owns its lists, a list its wrapper, a wrapper its rows. A selection is stored nowhere but
 * in the rows themselves, so the lists are asked for it whenever a filter is built. The header
 * line and the window do not know each other; each listens to the manager, and onClick is where
 * they can be joined.
 */
#pragma once

namespace zavida
{
    /** The header line that names the current preset and opens the browser. */
    class PresetComboBase : public juce::Component,
                            public PresetManager::Listener
    {
    public:
        explicit PresetComboBase (PresetManager& manager);
        ~PresetComboBase() override = default;

        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override;

        /* Nothing to do: the line shows only the loaded preset, not the list. */
        void presetListUpdated() override {}
        void presetLoaded (const std::optional<Preset>& preset) override;

        std::function<void()> onClick;

        const std::optional<Preset>& getShownPreset() const noexcept { return shownPreset; }
        juce::Rectangle<float> getClickArea() const noexcept { return clickArea; }
        bool isHovering() const noexcept { return hovering; }

    protected:
        /* The left and top edges belong to the area, the right and bottom ones do not: for 45 to
           255, x = 45 is inside and x = 255 is not. An empty area therefore contains no point. */
        static bool inside (juce::Rectangle<float> area, juce::Point<float> p) noexcept
        {
            return p.x >= area.getX() && p.y >= area.getY() && p.x < area.getRight() && p.y < area.getBottom();
        }

        std::optional<Preset> shownPreset;
        /* Empty until the first resized(), so clicks before that do nothing. */
        juce::Rectangle<float> clickArea;
        bool hovering = false;
        PresetManager& presetManager;

    private:
        /* Declared last and so destroyed first, before the members that presetLoaded writes to. */
        PresetManager::ListenerRegistration registration;

        JUCE_DECLARE_NON_COPYABLE (PresetComboBase)
    };

    /** One row of a list: a preset record seen through one field. */
    class ListEntryComponentBase : public juce::Component
    {
    public:
        ListEntryComponentBase (PresetDataFlags flag, PresetManager& manager, Preset preset);
        ~ListEntryComponentBase() override = default;

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override {}

        /* Only a flag: code that changes it has to repaint the row as well. */
        bool selected = false;
        const PresetDataFlags flag;
        /* The reference lasts as long as the row, so take a copy before anything that may refill
           the list. */
        const Preset& getPreset() const noexcept { return preset; }

    protected:
        PresetManager& presetManager;
        Preset preset;

    private:
        JUCE_DECLARE_NON_COPYABLE (ListEntryComponentBase)
    };

    /** The tall component the list's viewport scrolls: the rows, one under another. */
    class ListWrapperBase : public juce::Component
    {
    public:
        ListWrapperBase (PresetManager& manager, PresetDataFlags flag);
        ~ListWrapperBase() override = default;

        /* Called once for each entry of a refill. The result is dereferenced straight away, so an
           override must not return null. */
        virtual std::unique_ptr<ListEntryComponentBase> createEntryForRow (Preset entry);

        void resized() override;
        void parentSizeChanged() override;

        PresetManager& presetManager;
        const PresetDataFlags flag;
        std::vector<Preset> entries;
        /* In the same order as entries, one row for each; the order is also their order on screen. */
        std::vector<std::unique_ptr<ListEntryComponentBase>> rows;
        /* Overwritten from the list's own margin at each of its layouts, so set it there. */
        int rightMargin = 0;
        /* Used for the wrapper's total height and for each row, so a change needs both
           parentSizeChanged() and resized() to show in full. */
        int rowHeight = 24;

    private:
        JUCE_DECLARE_NON_COPYABLE (ListWrapperBase)
    };

    /** One column of the browser. */
    class ListComponentBase : public juce::Component
    {
    public:
        ListComponentBase (PresetManager& manager, PresetDataFlags flag);
        ~ListComponentBase() override;

        virtual std::unique_ptr<ListWrapperBase> createListBase (PresetManager& manager, PresetDataFlags flag);

        void resized() override;

        void setDataForList (const std::vector<Preset>& entries);
        std::optional<Preset> getSelectedDataForList();
        void setSelectedDataForList (const Preset& preset);

        ViewportBase viewport { true, false, {} };
        /* Read in resized(), so a new margin takes effect at the next layout. */
        int topMargin = 0, leftMargin = 0, bottomMargin = 0, rightMargin = 0;
        const PresetDataFlags flag;

        /* Null until the list is first laid out, filled or asked for its selection. */
        ListWrapperBase* getWrapper() const noexcept { return wrapper.get(); }

    protected:
        PresetManager& presetManager;

    private:
        void makeWrapper();

        std::unique_ptr<ListWrapperBase> wrapper;

        JUCE_DECLARE_NON_COPYABLE (ListComponentBase)
    };

    /** The overlay browser: columns of distinct field values, each filtered by the
        selections of the columns before it. */
    class PresetWindowBase : public juce::Component,
                             public PresetManager::Listener
    {
    public:
        using Filter = PresetManager::Filter;

        PresetWindowBase (PresetManager& manager, juce::Rectangle<int> panel, const std::vector<PresetDataFlags>& columns);
        ~PresetWindowBase() override;

        /* Called for each column during layout with the number of columns, which an override may
           use to divide the panel differently. */
        virtual int getColumnWidth (int column, int count);
        virtual std::unique_ptr<ListComponentBase> createListComponent (PresetManager& manager, PresetDataFlags flag);
        void presetListUpdated() override;
        void presetLoaded (const std::optional<Preset>& preset) override;

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override;

        void updateListComponents();
        /* Expects the columns before the given one to be up to date; an index outside the lists
           gives no filters. */
        std::vector<Filter> getFlagsForList (int column) const;

        /** A row was clicked: select it in its column and load it, or carry the
            selection forward to the columns after it. */
        void entryClicked (const ListEntryComponentBase& row);

        juce::Rectangle<int> getPanelBounds() const noexcept { return panel; }
        /* A wrong index throws std::out_of_range, a negative one too, because the cast makes it
           very large. The reference is valid only until the next layout. */
        ListComponentBase& getList (int column) const { return *lists.at (static_cast<size_t> (column)); }
        int getNumLists() const noexcept { return static_cast<int> (lists.size()); }

    protected:
        /* In the window's own coordinates; the rest of the window around it closes the browser
           when clicked. */
        juce::Rectangle<int> panel;
        std::vector<std::unique_ptr<ListComponentBase>> lists;
        /* Sorts each column when set, and must be a strict weak ordering as std::sort requires;
           when empty, the manager's order stays. */
        std::function<bool (const Preset&, const Preset&)> comparator;
        PresetManager& presetManager;

    private:
        PresetManager::ListenerRegistration registration;

    protected:
        /* From left to right, and the index of a flag is also that of its list. The order decides
           which column filters which. */
        std::vector<PresetDataFlags> columnFlags;
        /* Values offered in the column with the same flag even when the manager returns no entry
           for them. */
        std::vector<Filter> pinnedEntries;

    private:
        std::vector<Preset> entriesFor (int column);

        JUCE_DECLARE_NON_COPYABLE (PresetWindowBase)
    };
}
