/*
 * Shows the current preset in a header line and lets the user narrow down and load presets in an
 * overlay of columns. The window makes one list per column flag, and each list fills a scrolled
 * wrapper with rows, one per distinct value the manager returns. A clicked row looks up its
 * parents for the window, which either loads the preset or refills the columns to the right.
 * Columns have to be handled from left to right, since the selections in the earlier ones filter
 * the later ones. The manager's callbacks refresh the same lists, and a refill destroys the rows,
 * so nothing may hold on to a row across one.
 */
namespace zavida
{
    namespace
    {
        // Gives an empty string when the value holds something other than a string, so such a
        // field is drawn as a blank row.
        juce::String textOf (const PresetData& value)
        {
            if (const auto* text = std::get_if<juce::String> (&value))
                return *text;

            return {};
        }
    }

    //==============================================================================
    PresetComboBase::PresetComboBase (PresetManager& manager)
        : shownPreset (manager.getCurrentPreset()), presetManager (manager)
    {
        setRepaintsOnMouseActivity (true);
        // The name was already read in the initialiser list, so the header is right before the
        // first callback comes.
        registration = presetManager.addListener (*this);
    }

    void PresetComboBase::resized()
    {
        // Leaves 45 pixels free at each end: a width of 300 makes the area 45 to 255. At 90 or
        // less its width is 0, and inside() then accepts no point.
        clickArea = { 45.0f, 0.0f, static_cast<float> (juce::jmax (0, getWidth() - 90)), static_cast<float> (juce::jmax (0, getHeight())) };
    }

    void PresetComboBase::mouseMove (const juce::MouseEvent& e)
    {
        // leaving the area for an end margin keeps the hover until the selector is left
        if (inside (clickArea, e.position))
            hovering = true;

        repaint();
    }

    void PresetComboBase::mouseExit (const juce::MouseEvent&)
    {
        hovering = false;
        repaint();
    }

    void PresetComboBase::mouseDown (const juce::MouseEvent& e)
    {
        // An empty std::function throws when called, hence the test of onClick.
        if (inside (clickArea, e.position) && onClick)
            onClick();
    }

    // An empty optional is kept as it is, and paint then shows the placeholder name.
    void PresetComboBase::presetLoaded (const std::optional<Preset>& preset)
    {
        shownPreset = preset;
        repaint();
    }

    void PresetComboBase::paint (juce::Graphics& g)
    {
        g.setColour (ZavidaLookAndFeel::accent);
        g.drawText (shownPreset.has_value() ? shownPreset->name : Preset::noPresetName, getLocalBounds(), juce::Justification::centred, true);
    }

    //==============================================================================
    ListEntryComponentBase::ListEntryComponentBase (PresetDataFlags f, PresetManager& manager, Preset p)
        : flag (f), presetManager (manager), preset (std::move (p))
    {
        setRepaintsOnMouseActivity (true);
    }

    void ListEntryComponentBase::mouseDown (const juce::MouseEvent&)
    {
        auto* ancestor = getParentComponent();

        // The window is not the direct parent: the wrapper, the viewport and the list lie between.
        // The search stops after 11 ancestors, and a row with no window among them ignores the
        // click.
        for (int level = 0; ancestor != nullptr && level < 11; ++level, ancestor = ancestor->getParentComponent())
        {
            if (auto* window = dynamic_cast<PresetWindowBase*> (ancestor))
            {
                window->entryClicked (*this);
                // The click may have rebuilt the lists and destroyed this row, so no member may be
                // touched after the call.
                return;
            }
        }
    }

    void ListEntryComponentBase::paint (juce::Graphics& g)
    {
        g.setColour (ZavidaLookAndFeel::accent);
        g.drawText (textOf (preset.getDataForType (flag)), getLocalBounds(), juce::Justification::centredLeft, true);

        if (selected)
            g.drawRect (getLocalBounds());
    }

    //==============================================================================
    ListWrapperBase::ListWrapperBase (PresetManager& manager, PresetDataFlags f) : presetManager (manager), flag (f)
    {
    }

    std::unique_ptr<ListEntryComponentBase> ListWrapperBase::createEntryForRow (Preset entry)
    {
        return std::make_unique<ListEntryComponentBase> (flag, presetManager, std::move (entry));
    }

    // Rows take their full height until the space runs out: with 60 pixels and a row height of 24,
    // three rows get 24, 24 and 12, and a fourth gets 0.
    void ListWrapperBase::resized()
    {
        auto y = 0;
        auto remaining = getHeight();

        for (auto& row : rows)
        {
            const auto h = juce::jmin (remaining, rowHeight);
            row->setBounds (0, y, getWidth(), h);
            y += h;
            remaining -= h;
        }
    }

    void ListWrapperBase::parentSizeChanged()
    {
        // The height follows from the rows and not from the parent, which is what makes the list
        // scroll: 20 rows of 24 pixels make 480. Rows are placed by resized(), which setBounds
        // calls only if the size has changed.
        if (auto* parent = getParentComponent())
            setBounds (getX(), getY(), parent->getWidth() - rightMargin, static_cast<int> (rows.size()) * rowHeight);
    }

    //==============================================================================
    ListComponentBase::ListComponentBase (PresetManager& manager, PresetDataFlags f) : flag (f), presetManager (manager)
    {
    }

    ListComponentBase::~ListComponentBase()
    {
        // The wrapper is declared after the viewport and is therefore destroyed before it, so the
        // viewport has to let go of it here.
        viewport.setViewedComponent (nullptr, false);
    }

    std::unique_ptr<ListWrapperBase> ListComponentBase::createListBase (PresetManager& manager, PresetDataFlags f)
    {
        return std::make_unique<ListWrapperBase> (manager, f);
    }

    // Runs on first use and not in the constructor, where the virtual createListBase could not
    // reach an override. An override must not return null: resized() would find no wrapper and
    // come back here without end.
    void ListComponentBase::makeWrapper()
    {
        if (wrapper != nullptr)
            return;

        wrapper = createListBase (presetManager, flag);
        // False leaves ownership with the wrapper member; the viewport would otherwise delete it a
        // second time.
        viewport.setViewedComponent (wrapper.get(), false);
        addAndMakeVisible (viewport);
        // Calls makeWrapper again, which returns at once because the wrapper is already set.
        resized();
    }

    void ListComponentBase::resized()
    {
        makeWrapper();

        // With a height of 200, a top margin of 10 and a bottom margin of 6 the viewport is 184
        // high; margins larger than the component give 0, not a negative size.
        viewport.setBounds (leftMargin, topMargin, juce::jmax (0, getWidth() - leftMargin),
                            juce::jmax (0, juce::jmax (0, getHeight() - topMargin) - bottomMargin));
        // Has to come before parentSizeChanged, which takes this margin off the width.
        wrapper->rightMargin = rightMargin;

        if (wrapper->getParentComponent() != nullptr)
            wrapper->parentSizeChanged();
    }

    // Replaces all the rows. The new ones start unselected, so a caller that wants to keep the
    // selection reads it before this call and sets it again afterwards.
    void ListComponentBase::setDataForList (const std::vector<Preset>& entries)
    {
        makeWrapper();

        const auto before = wrapper->rows.size();
        wrapper->entries = entries;
        // Detaches the rows from the wrapper while they still exist; the next line destroys them.
        wrapper->removeAllChildren();
        wrapper->rows.clear();

        for (const auto& entry : entries)
        {
            auto row = wrapper->createEntryForRow (entry);
            wrapper->addAndMakeVisible (*row);
            wrapper->rows.push_back (std::move (row));
        }

        // With an unchanged row count the wrapper keeps its size, setBounds would not call
        // resized(), and the new rows would stay without bounds. A different count changes the
        // height, so parentSizeChanged is enough.
        if (wrapper->rows.size() == before)
            wrapper->resized();
        else
            wrapper->parentSizeChanged();
    }

    // Gives a copy of the first selected row's preset, which stays valid when the rows are
    // rebuilt.
    std::optional<Preset> ListComponentBase::getSelectedDataForList()
    {
        makeWrapper();

        for (const auto& row : wrapper->rows)
            if (row->selected)
                return row->getPreset();

        return std::nullopt;
    }

    // Compares only the field this column shows, so a preset from elsewhere selects the row that
    // shares its value. If no row matches, the column ends up with no selection.
    void ListComponentBase::setSelectedDataForList (const Preset& preset)
    {
        makeWrapper();
        const auto wanted = preset.getDataForType (flag);

        for (const auto& row : wrapper->rows)
        {
            const auto selected = row->getPreset().getDataForType (flag) == wanted;

            if (selected != row->selected)
            {
                row->selected = selected;
                row->repaint();
            }
        }
    }

    //==============================================================================
    PresetWindowBase::PresetWindowBase (PresetManager& manager, juce::Rectangle<int> p, const std::vector<PresetDataFlags>& columns)
        : panel (p), presetManager (manager), columnFlags (columns)
    {
        // No lists exist yet; the first resized() makes them, and a callback before that finds
        // nothing to refill.
        registration = presetManager.addListener (*this);
    }

    PresetWindowBase::~PresetWindowBase()
    {
        // The column flags and pinned entries are declared after the registration and would be
        // destroyed before it. Dropping it here ends the callbacks while everything they read
        // still exists.
        registration.reset();
    }

    // Two columns share the panel one to two: 300 pixels give 100 and 200. Any other number gets
    // equal parts, and division may leave a pixel or so unused at the right.
    int PresetWindowBase::getColumnWidth (int column, int count)
    {
        if (count == 2)
            return column == 0 ? panel.getWidth() / 3 : (2 * panel.getWidth()) / 3;

        return count > 0 ? panel.getWidth() / count : 0;
    }

    std::unique_ptr<ListComponentBase> PresetWindowBase::createListComponent (PresetManager& manager, PresetDataFlags flag)
    {
        return std::make_unique<ListComponentBase> (manager, flag);
    }

    // Destroys the lists along with their selections, so the refill can restore only what the
    // manager's current preset gives.
    void PresetWindowBase::updateListComponents()
    {
        for (auto& list : lists)
            removeChildComponent (list.get());

        lists.clear();

        for (const auto flag : columnFlags)
        {
            lists.push_back (createListComponent (presetManager, flag));
            addAndMakeVisible (*lists.back());
        }

        presetListUpdated();
    }

    void PresetWindowBase::resized()
    {
        // Each layout starts from new lists, so the count has to be read after this call.
        updateListComponents();

        auto x = panel.getX();
        auto remaining = panel.getWidth();
        const auto count = static_cast<int> (lists.size());

        for (int i = 0; i < count; ++i)
        {
            // Widths from an override may add up to more than the panel; the last columns are then
            // cut short at its edge.
            const auto width = juce::jmin (remaining, getColumnWidth (i, count));
            lists[static_cast<size_t> (i)]->setBounds (x, panel.getY(), width, panel.getHeight());
            x += width;
            remaining -= width;
        }
    }

    void PresetWindowBase::paint (juce::Graphics& g)
    {
        g.setColour (ZavidaLookAndFeel::accent);
        g.drawRect (panel);
    }

    void PresetWindowBase::mouseDown (const juce::MouseEvent& e)
    {
        // Converted first, because an event can be expressed in another component's coordinates.
        const auto p = e.getEventRelativeTo (this).position;
        const auto area = panel.toFloat();

        if (! (p.x >= area.getX() && p.y >= area.getY() && p.x < area.getRight() && p.y < area.getBottom()))
            setVisible (false);
    }

    // Collects one filter for each earlier column that has a selection. With columns for category
    // and name and "Bass" selected in the first, column 1 gets the single filter category =
    // "Bass", and column 0 never gets one.
    std::vector<PresetWindowBase::Filter> PresetWindowBase::getFlagsForList (int column) const
    {
        std::vector<Filter> filters;

        if (column < 0 || column >= static_cast<int> (lists.size()))
            return filters;

        for (int j = 0; j < column; ++j)
            if (const auto selected = lists[static_cast<size_t> (j)]->getSelectedDataForList())
                filters.emplace_back (columnFlags[static_cast<size_t> (j)], selected->getDataForType (columnFlags[static_cast<size_t> (j)]));

        return filters;
    }

    std::vector<Preset> PresetWindowBase::entriesFor (int column)
    {
        const auto flag = columnFlags[static_cast<size_t> (column)];
        auto entries = presetManager.getUniqueEntries (flag, getFlagsForList (column));

        for (const auto& pinned : pinnedEntries)
        {
            if (pinned.first != flag)
                continue;

            const auto text = textOf (pinned.second);

            // the pinned field of this product is the category
            if (std::none_of (entries.begin(), entries.end(), [&] (const Preset& p) { return p.category == text; }))
            {
                Preset extra;

                switch (flag)
                {
                    case PresetDataFlags::name:     extra.name = text; break;
                    case PresetDataFlags::category: extra.category = text; break;
                    case PresetDataFlags::creator:  extra.creator = text; break;
                    case PresetDataFlags::tags:
                    case PresetDataFlags::id:
                    case PresetDataFlags::any:
                    default: break;
                }

                // A new random id, so that the added record does not share one with a stored
                // preset.
                extra.id = juce::Uuid();
                entries.push_back (std::move (extra));
            }
        }

        return entries;
    }

    // Refills from left to right, because entriesFor reads the selections just restored in the
    // earlier columns. The first column left without a selection ends this, and those after it are
    // emptied: with category, creator and name, a chosen category but no creator leaves the names
    // blank.
    void PresetWindowBase::presetListUpdated()
    {
        const auto current = presetManager.getCurrentPreset();
        auto clearRest = false;

        for (size_t k = 0; k < lists.size(); ++k)
        {
            auto& list = *lists[k];

            if (clearRest)
            {
                list.setDataForList ({});
                continue;
            }

            // Read before the refill destroys the rows that hold it. A current preset takes
            // precedence over what was selected in the column.
            const auto selection = current.has_value() ? current : list.getSelectedDataForList();
            auto entries = entriesFor (static_cast<int> (k));

            if (comparator)
                std::sort (entries.begin(), entries.end(), comparator);

            list.setDataForList (entries);

            if (selection.has_value())
                list.setSelectedDataForList (*selection);

            if (! list.getSelectedDataForList().has_value())
                clearRest = true;
        }
    }

    // The argument is not needed, since the refill asks the manager for the current preset.
    void PresetWindowBase::presetLoaded (const std::optional<Preset>&)
    {
        presetListUpdated();
    }

    void PresetWindowBase::entryClicked (const ListEntryComponentBase& row)
    {
        const auto rowFlag = static_cast<int> (row.flag);
        // Flags are compared by bits, so the first column that shares a bit with the row's flag is
        // taken.
        auto found = std::find_if (columnFlags.begin(), columnFlags.end(), [rowFlag] (PresetDataFlags f) { return (static_cast<int> (f) & rowFlag) != 0; });

        if (found == columnFlags.end() || lists.empty())
            return;

        auto i = static_cast<size_t> (std::distance (columnFlags.begin(), found));

        if (i >= lists.size())
            return;

        // a copy: the load below rebuilds the rows, this one among them
        const auto clicked = row.getPreset();
        // Has to precede the refills below, which take their filters from this selection.
        lists[i]->setSelectedDataForList (clicked);

        if (row.flag == PresetDataFlags::name)
        {
            presetManager.loadPreset (clicked);
            return;
        }

        // Each round fills the column after i and moves on, so the loop ends at the last column at
        // the latest. With no current preset, a click in column 0 fills column 1 and selects the
        // value the clicked record has there; if no row has it, the next round finds no data and
        // empties the rest. With a current preset the filling goes on to the end, selecting that
        // preset's value wherever it is listed.
        for (;;)
        {
            const auto data = presetManager.getCurrentPreset().has_value() ? presetManager.getCurrentPreset()
                                                                            : lists[i]->getSelectedDataForList();

            if (! data.has_value())
            {
                for (auto j = i + 1; j < lists.size(); ++j)
                    lists[j]->setDataForList ({});

                return;
            }

            if (i + 1 >= lists.size())
                return;

            auto entries = presetManager.getUniqueEntries (columnFlags[i + 1], getFlagsForList (static_cast<int> (i + 1)));

            if (comparator)
                std::sort (entries.begin(), entries.end(), comparator);

            lists[i + 1]->setDataForList (entries);
            lists[i + 1]->setSelectedDataForList (*data);
            ++i;
        }
    }
}
