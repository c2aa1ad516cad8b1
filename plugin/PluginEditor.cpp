/*
 * Sizes, scales and paints the plug-in window. The content keeps its base size and is enlarged by
 * a transform, so its layout never deals with the window's real size. The scale lives in the
 * parameter manager's state: updateSizingConstraints() reads it to set the bounds, and resized()
 * writes back the scale that results. Screen measurements must therefore be known before the first
 * sizing, because the limits that clamp the scale derive from them.
 */
#include "PluginEditor.h"

#include "Stylesheet.h"

#include <BinaryData.h>

namespace
{
    // The static identifier is built once, on the first call, and shared by the reads and writes
    // of the scale.
    const juce::Identifier& scaleProperty()
    {
        static const juce::Identifier id { Config::Constants::SCALE_FACTOR_ID };
        return id;
    }
}

ZavidaAudioProcessorEditor::ZavidaAudioProcessorEditor (zavida::ZavidaAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), content (p)
{
    setLookAndFeel (&lookAndFeel);
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    addAndMakeVisible (content);

    // Built before the first sizing below, so that the resized() call it triggers can already
    // place the corner.
    resizeCorner = std::make_unique<zedavez::ResizeCorner> (
        *this, getConstrainer(),
        juce::Drawable::createFromImageData (ZedavezData::resize_icon_svg, static_cast<size_t> (ZedavezData::resize_icon_svgSize)));
    resizeCorner->addMouseListener (this, false);
    addAndMakeVisible (*resizeCorner);

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        const auto area = display->totalArea;
        // The square root turns an area ratio into a length ratio: 2560 x 1440 has 1.78 times the
        // reference area and gives about 1.33. Without a primary display the member defaults stay,
        // a factor of 1 at 96 dpi.
        screenAreaFactor = static_cast<float> (std::sqrt (static_cast<double> (area.getWidth()) * area.getHeight() / referenceScreenArea));
        screenDpi = static_cast<float> (display->dpi);
    }

    updateSizingConstraints();
    // The second argument turns off JUCE's own corner resizer, as resizeCorner does that job.
    setResizable (true, false);
}

ZavidaAudioProcessorEditor::~ZavidaAudioProcessorEditor()
{
    // Detaches the look-and-feel while it still exists; as a member it is destroyed before content
    // and the base class.
    setLookAndFeel (nullptr);

    // the process-wide default must not outlive the window that owns it
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    if (resizeCorner != nullptr)
        resizeCorner->removeMouseListener (this);

    resizeCorner.reset();
}

void ZavidaAudioProcessorEditor::updateSizingConstraints()
{
    // 96 dpi at the reference area gives 1; 144 dpi at 2560 x 1440 gives 1.5 * 1.33, about 2. The
    // limits lie a factor of 1.5 to either side.
    defaultScale = screenDpi / referenceDpi * screenAreaFactor;
    minScale = defaultScale / 1.5f;
    maxScale = defaultScale * 1.5f;

    const auto& state = processor.getParameterManager().getState();
    // a stored value that is no number a size could be reads as the default
    auto scale = zavida::StoredNumber::asFloat (state.getProperty (scaleProperty(), defaultScale), defaultScale);

    if (scale <= 0.0f)
        scale = defaultScale;

    scale = juce::jlimit (minScale, maxScale, scale);

    // The limits must be set by now, because a size change runs resized(), which clamps with them
    // and stores the result. At scale 1.5 the window is 1248 x 756.
    setBounds (getX(), getY(), juce::roundToInt (static_cast<float> (baseWidth) * scale),
               juce::roundToInt (static_cast<float> (baseHeight) * scale));

    if (auto* limits = getConstrainer())
    {
        limits->setMaximumSize (static_cast<int> (static_cast<float> (baseWidth) * maxScale),
                                     static_cast<int> (static_cast<float> (baseHeight) * maxScale));
        limits->setMinimumSize (static_cast<int> (static_cast<float> (baseWidth) * minScale),
                                     static_cast<int> (static_cast<float> (baseHeight) * minScale));
        limits->setFixedAspectRatio (static_cast<double> (baseWidth) / baseHeight);
    }
}

void ZavidaAudioProcessorEditor::storeScale (double scale)
{
    // The null undo manager keeps window sizing out of the undo history.
    processor.getParameterManager().getState().setProperty (scaleProperty(), scale, nullptr);
}

void ZavidaAudioProcessorEditor::resized()
{
    // Height alone decides the scale, since the constrainer holds the aspect ratio: 756 / 504
    // gives 1.5.
    const auto scale = juce::jlimit (minScale, maxScale, static_cast<float> (getHeight()) / static_cast<float> (baseHeight));
    storeScale (static_cast<double> (scale));

    content.setBounds (0, 0, baseWidth, baseHeight);
    content.setTransform (juce::AffineTransform::scale (scale));

    const auto backdrop = juce::ImageCache::getFromMemory (BinaryData::bg_png, BinaryData::bg_pngSize);

    // Rescales from the embedded original each time, so repeated resizing does not add up blur. An
    // empty window keeps the previous image.
    if (backdrop.isValid() && getWidth() > 0 && getHeight() > 0)
        backgroundImage = backdrop.rescaled (getWidth(), getHeight(), juce::Graphics::highResamplingQuality);

    if (resizeCorner != nullptr)
    {
        // The grip is a square of 3 % of the width, about 25 pixels at base size, in the bottom
        // right corner.
        const auto margin = 0.03f * static_cast<float> (getWidth());
        resizeCorner->setBounds (juce::roundToInt (static_cast<float> (getWidth()) - margin),
                                 juce::roundToInt (static_cast<float> (getHeight()) - margin),
                                 juce::roundToInt (margin), juce::roundToInt (margin));
    }
}

void ZavidaAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (Stylesheet::Colours::ProcessorEditorBackground);

    if (! backgroundImage.isValid())
        return;

    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto iw = static_cast<float> (backgroundImage.getWidth());
    const auto ih = static_cast<float> (backgroundImage.getHeight());
    // The smaller ratio fits the whole image inside the window, and the translation centres what
    // is left over. It follows the scaling, so its offsets are in window pixels.
    const auto scale = juce::jmin (w / iw, h / ih);

    g.drawImageTransformed (backgroundImage, juce::AffineTransform::scale (scale)
                                                 .translated ((w - iw * scale) / 2.0f, (h - ih * scale) / 2.0f));
}

void ZavidaAudioProcessorEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Double-clicks on the editor itself arrive here too; those on the grip alone reset the size.
    if (resizeCorner == nullptr || e.eventComponent != resizeCorner.get())
        return;

    // The default must be stored first, because updateSizingConstraints() reads the stored scale.
    // The explicit resized() covers the case where the bounds do not change and JUCE would not
    // call it.
    storeScale (static_cast<double> (defaultScale));
    updateSizingConstraints();
    resized();
}

// Tells the host which parameter belongs to a component. The id comes from the component's own
// property or, if that is empty, from its direct parent, so a part inside a control resolves to
// that control's parameter. A missing or unknown id gives -1.
int ZavidaAudioProcessorEditor::getControlParameterIndex (juce::Component& component)
{
    const auto& key = zavida::ParameterManager::COMPONENT_PARAM_ID;
    auto id = component.getProperties()[key].toString();

    if (id.isEmpty())
        if (auto* parent = component.getParentComponent())
            id = parent->getProperties()[key].toString();

    if (id.isEmpty())
        return -1;

    if (auto* state = processor.getParameterManager().getValueTreeState())
        if (auto* parameter = state->getParameter (id))
            return parameter->getParameterIndex();

    return -1;
}
