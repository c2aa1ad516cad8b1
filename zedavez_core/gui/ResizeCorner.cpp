/*
 * Draws a tinted resize icon over JUCE's corner component, which handles the dragging.
 */
namespace zedavez
{
    ResizeCorner::ResizeCorner (juce::Component& window, juce::ComponentBoundsConstrainer* limits,
                                std::unique_ptr<juce::Drawable> iconIn)
        : juce::ResizableCornerComponent (&window, limits), icon (std::move (iconIn))
    {
    }

    void ResizeCorner::paint (juce::Graphics& g)
    {
        if (icon == nullptr)
            return;

        // replaceColour alters the drawable, so a copy is tinted. The original keeps its white and
        // can take a different colour at the next paint.
        auto copy = icon->createCopy();
        copy->replaceColour (juce::Colours::white, findColour (cornerColourId, true));

        const auto w = static_cast<float> (getWidth());
        const auto h = static_cast<float> (getHeight());
        // A 16-pixel corner puts the icon from 6 to 14, stretched to fill.
        copy->drawWithin (g, { 0.375f * w, 0.375f * h, 0.5f * w, 0.5f * h }, juce::RectanglePlacement::fillDestination, 1.0f);
    }
}
