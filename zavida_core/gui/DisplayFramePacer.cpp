namespace zavida
{
    DisplayFramePacer::DisplayFramePacer (juce::Component& c)
        : component (c),
          refreshes (&c, [this] { clock->displayRefreshed(); })
    {
        component.addComponentListener (this);
        setPacing (component.getPeer() != nullptr);
    }

    DisplayFramePacer::~DisplayFramePacer()
    {
        component.removeComponentListener (this);
        setPacing (false);
    }

    void DisplayFramePacer::componentParentHierarchyChanged (juce::Component&)
    {
        // Taking a window off the desktop tells no one, so a pacer may believe itself on
        // screen while no refreshes come: the frames then wait, and the holds catch up on
        // real time at the next one. Nothing shows meanwhile.
        setPacing (component.getPeer() != nullptr);
    }

    void DisplayFramePacer::setPacing (bool shouldPace)
    {
        if (pacing == shouldPace)
            return;

        pacing = shouldPace;

        if (pacing)
            clock->addDisplayPacer();
        else
            clock->removeDisplayPacer();
    }
}
