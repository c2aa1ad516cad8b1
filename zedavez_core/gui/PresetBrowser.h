/*
 * Specialises the zavida preset browser by overriding its painting and its factory methods. The
 * base classes call the factories, so replacing a row's look means changing ListEntryComponent,
 * and replacing the class of a row means changing ListWrapper. Constructors are mostly inherited;
 * PresetWindow has its own because it sets the sort order and pinned entry.
 */
#pragma once

namespace zedavez
{
    /** The header line: the current preset's name in lower case over a thin rule. */
    class PresetCombo : public zavida::PresetComboBase
    {
    public:
        enum ColourIds : int
        {
            lineColourId = WidgetColourIds::presetComboLineColourId,
            textColourId = WidgetColourIds::presetComboTextColourId
        };

        using PresetComboBase::PresetComboBase;

        void paint (juce::Graphics&) override;
    };

    /* One row of a list, showing the part of its preset that its flag selects. */
    class ListEntryComponent : public zavida::ListEntryComponentBase
    {
    public:
        enum ColourIds : int
        {
            textColourId = WidgetColourIds::listEntryTextColourId
        };

        using ListEntryComponentBase::ListEntryComponentBase;

        void paint (juce::Graphics&) override;
    };

    /* Supplies the row type; the caller owns the entry that is returned. */
    class ListWrapper : public zavida::ListWrapperBase
    {
    public:
        using ListWrapperBase::ListWrapperBase;

        std::unique_ptr<zavida::ListEntryComponentBase> createEntryForRow (zavida::Preset entry) override;
    };

    class ListComponent : public zavida::ListComponentBase
    {
    public:
        using ListComponentBase::ListComponentBase;

        /* Must pass the flag on unchanged, since the rows use it to choose their text. */
        std::unique_ptr<zavida::ListWrapperBase> createListBase (zavida::PresetManager&, zavida::PresetDataFlags) override;
    };

    /** The browser of the product line: the "User" category always offered, the
        default preset first, then category and name order. */
    class PresetWindow : public zavida::PresetWindowBase
    {
    public:
        enum ColourIds : int
        {
            backgroundColourId = WidgetColourIds::presetWindowBackgroundColourId,
            outlineColourId = WidgetColourIds::presetWindowOutlineColourId
        };

        PresetWindow (zavida::PresetManager& manager, juce::Rectangle<int> panel, const std::vector<zavida::PresetDataFlags>& columns);

        /* Static, so it can be stored as the comparator without tying it to a window. */
        static bool comesBefore (const zavida::Preset& a, const zavida::Preset& b);

        void paint (juce::Graphics&) override;
        void resized() override;
        std::unique_ptr<zavida::ListComponentBase> createListComponent (zavida::PresetManager&, zavida::PresetDataFlags) override;
    };
}
