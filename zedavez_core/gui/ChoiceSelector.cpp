/*
 * Adds a value label to the three-position button. Clicks and parameter changes move the position
 * in the base class, and showChoice then sends the matching entry's name to the label. Pointer
 * enter and exit only hold or release that text, while typed text travels the other way, into the
 * parameter.
 */
namespace zedavez
{
    ChoiceSelector::ChoiceSelector (zavida::ParameterManager& manager, const juce::String& parameterId, const juce::String& caption)
        : ThreeStateButton (manager, parameterId), ControlAttachedLabelEmitter (caption), parameters (manager), id (parameterId)
    {
        // so a host can tell which parameter the pointer is over
        getProperties().set (zavida::ParameterManager::COMPONENT_PARAM_ID, parameterId);
        showChoice();
    }

    void ChoiceSelector::mouseEnter (const juce::MouseEvent&)
    {
        if (isEnabled())
            holdValueText();
    }

    void ChoiceSelector::mouseExit (const juce::MouseEvent&)
    {
        if (isEnabled())
            releaseValueText();
    }

    void ChoiceSelector::mouseDown (const juce::MouseEvent& e)
    {
        ThreeStateButton::mouseDown (e);
        showChoice();
    }

    void ChoiceSelector::handleAsyncUpdate()
    {
        // The base call overwrites the state, so the old position is read first; an update that
        // changes nothing leaves the label alone.
        const auto before = getState();
        ThreeStateButton::handleAsyncUpdate();

        if (getState() != before)
            showChoice();
    }

    void ChoiceSelector::setValueFromText (const juce::String& text)
    {
        const auto& choices = parameters.getParamData (id).choices;

        for (int i = 0; i < choices.size(); ++i)
            if (choices[i].equalsIgnoreCase (text.trim()))
                parameters.setValue (id, static_cast<float> (i));

        holdValueText();
    }

    void ChoiceSelector::showChoice()
    {
        // heard while the entry's name is shown: as long as the pointer is over the selector
        setValueText (parameters.getParamData (id).choices[getState()]);
    }
}
