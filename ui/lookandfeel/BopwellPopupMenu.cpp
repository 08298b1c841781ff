/*
 * Shows the app's drop-down menu as its own temporary desktop window placed under an anchor
 * component and drawn at a scale taken from the anchor's on-screen height. showBelow registers the
 * menu as a listener on the anchor, on the anchor's top-level window and on every mouse press in
 * the app, builds one Row button per item, places the window and starts a focus-polling timer.
 * dismiss undoes all of that and then tells the owner. Escape, a press outside the menu and
 * anchor, a lost foreground, or the anchor being hidden or deleted all end in dismiss.
 */
#include "ui/lookandfeel/BopwellPopupMenu.h"

#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>
#include <optional>

namespace palette = bopwellui::palette;
namespace menuLayout = bopwellui::menuLayout;

namespace
{
// Sizes in design units: every use below multiplies them by scale, so the menu's corners, lines
// and arrows grow with the anchor.
constexpr float menuCorner = 12.0f;
constexpr float menuOutlineThickness = 1.5f;
constexpr float rowCorner = 6.0f;
constexpr float separatorInset = 2.0f;
// An alpha on the 0 to 255 scale, so the separator is ink at about 45 % opacity.
constexpr juce::uint8 separatorAlpha = 0x73;
constexpr float disabledTextAlpha = 0.42f;
// Both are mixes of sky towards paper, where 0 keeps sky and 1 gives paper. At 0.28 the highlight
// stays bluer than the accent at 0.45.
constexpr float accentTowardsPaper = 0.45f;
constexpr float highlightTowardsPaper = 0.28f;
constexpr float arrowLength = 8.0f; // along the side facing away from the point
constexpr float arrowDepth = 5.0f;

juce::Font itemFont (float height, bool bold) { return bopwellui::makeFont (bopwellui::FontFace::handwritten, height, bold); }

// Measured at the unscaled item height, so the width is in design units. It is taken after the
// look-alike swap, so it matches the text that will actually be drawn.
float textWidthAtDesignSize (const juce::String& text, bool bold)
{
    const auto font = itemFont (menuLayout::itemFontHeight, bold);
    return font.getStringWidthFloat (bopwellui::drawableText (text, font));
}

// The current choice stands out most; hovering, pressing or keyboard focus comes next, so that an
// accented row still answers the pointer.
std::optional<juce::Colour> rowFill (const BopwellPopupMenu::Item& item, bool highlighted)
{
    // The order of these tests sets the priority: selected, then highlighted, then accent, then no
    // fill.
    if (item.selected)
        return palette::ink;
    if (highlighted)
        return palette::sky.interpolatedWith (palette::paper, highlightTowardsPaper);
    if (item.accent)
        return palette::sky.interpolatedWith (palette::paper, accentTowardsPaper);
    return std::nullopt;
}

// Returns the component of the first focused peer among this app's desktop windows, or nullptr
// when none of them has the keyboard.
juce::Component* windowWithTheKeyboard()
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (auto* peer = juce::ComponentPeer::getPeer (i); peer->isFocused())
            return &peer->getComponent();
    return nullptr;
}
} // namespace

bool bopwellui::menuLostTheForeground (bool applicationIsActive, const juce::Component* focusedWindow, const juce::Component& menu,
                                       const juce::Component* anchorWindow)
{
    if (! applicationIsActive)
        return true;
    // A null focused window counts as still in the foreground. Only focus moving to some third
    // window of the app closes the menu.
    return focusedWindow != nullptr && focusedWindow != &menu && focusedWindow != anchorWindow;
}

//==============================================================================
BopwellPopupMenu::BopwellPopupMenu()
{
    // paint leaves the corners outside its rounded rectangle unfilled, so the window must not
    // claim to be opaque.
    setOpaque (false);
    setWantsKeyboardFocus (true);
}

// Ensures that no listener registration on the anchor, its window or the desktop outlives the
// menu.
BopwellPopupMenu::~BopwellPopupMenu() { stopFollowing(); }

// Nothing is rebuilt here. rebuildRows, which showBelow also calls, turns the items into buttons.
void BopwellPopupMenu::setItems (std::vector<Item> newItems) { items = std::move (newItems); }

void BopwellPopupMenu::rebuildRows()
{
    // Destroys the previous buttons before making new ones.
    rows.clear();
    for (const auto& item : items)
    {
        auto row = std::make_unique<Row> (item);
        // The id and close flag are captured by value, so a click never reads the item vector that
        // a later setItems replaces.
        row->onClick = [this, id = item.id, closes = item.closesMenu] { rowClicked (id, closes); };
        addAndMakeVisible (*row);
        rows.push_back (std::move (row));
    }

    // An open menu takes the size of its new rows at once: a section opened from its header.
    contentWidth = bopwellui::menuContentWidth (items, minimumWidth, textWidthAtDesignSize);
    contentHeight = bopwellui::menuContentHeight (items);
    // When the menu is open, placeBelowAnchor resizes the window and calls resized. A closed menu
    // only lays its rows out at its current width.
    if (isOnDesktop())
        placeBelowAnchor();
    else
        resized();
}

// Past the end this returns nullptr rather than failing.
BopwellPopupMenu::Row* BopwellPopupMenu::getRow (size_t index) const { return index < rows.size() ? rows[index].get() : nullptr; }

void BopwellPopupMenu::showBelow (juce::Component& anchorToFollow, int minimumMenuWidth, int designHeight, int gapBelow)
{
    // Drops any listeners left from an earlier anchor before the new one is taken.
    stopFollowing();
    anchor = &anchorToFollow;
    anchorWindow = anchorToFollow.getTopLevelComponent();
    anchor->addComponentListener (this);
    // When the anchor is itself a top-level window, registering it a second time is skipped.
    if (anchorWindow != anchor)
        anchorWindow->addComponentListener (this);
    // Routes every press in the app to mouseDown, which is how a click elsewhere closes the menu.
    juce::Desktop::getInstance().addGlobalMouseListener (this);

    // These are stored before rebuildRows and placeBelowAnchor because those two read them.
    minimumWidth = minimumMenuWidth;
    anchorDesignHeight = designHeight;
    gap = gapBelow;
    rebuildRows();
    placeBelowAnchor();

    // The window is created only after the bounds are set, so it opens already in place.
    addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowHasDropShadow);
    setVisible (true);
    toFront (true);
    // Keyboard focus is needed for keyPressed to receive Escape.
    grabKeyboardFocus();
    startTimer (focusCheckIntervalMs);
}

void BopwellPopupMenu::dismiss()
{
    // This guard makes dismiss safe to reach more than once, for example from the timer after
    // Escape has already closed the menu.
    if (! isOnDesktop())
        return;

    stopTimer();
    setVisible (false);
    removeFromDesktop();
    stopFollowing();

    // The owner may let go of the menu when it hears of the dismissal.
    const auto returnFocusTo = anchor;
    if (onDismiss)
        onDismiss();
    if (returnFocusTo != nullptr && returnFocusTo->isShowing())
        returnFocusTo->grabKeyboardFocus();
}

void BopwellPopupMenu::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto corner = menuCorner * scale;
    g.setColour (palette::paper);
    g.fillRoundedRectangle (bounds, corner);

    const auto thickness = menuOutlineThickness * scale;
    g.setColour (palette::ink);
    // The rectangle is inset by half the stroke, so the outline lies wholly inside the window.
    g.drawRoundedRectangle (bounds.reduced (thickness / 2.0f), corner, thickness);
}

void BopwellPopupMenu::resized()
{
    const auto bounds = bopwellui::menuRowBounds (items, scale, getWidth());
    // The loop stops at the shorter of the two lists, so rows and bounds that are out of step
    // never index past an end.
    for (size_t i = 0; i < rows.size() && i < bounds.size(); ++i)
    {
        rows[i]->setScale (scale);
        rows[i]->setBounds (bounds[i]);
    }
}

bool BopwellPopupMenu::keyPressed (const juce::KeyPress& key)
{
    // Other keys return false, so they pass on to the parent.
    if (key != juce::KeyPress (juce::KeyPress::escapeKey))
        return false;
    dismiss();
    return true;
}

void BopwellPopupMenu::mouseDown (const juce::MouseEvent& event)
{
    // A press on the anchor is the anchor's: it toggles the menu itself.
    if (! isInsideMenuOrAnchor (event.eventComponent))
        dismiss();
}

void BopwellPopupMenu::timerCallback()
{
    // Runs every focusCheckIntervalMs, which is 50 ms.
    if (bopwellui::menuLostTheForeground (juce::Process::isForegroundProcess(), windowWithTheKeyboard(), *this,
                                          anchorWindow.getComponent()))
        dismiss();
}

// A move or resize of either the anchor or its window re-places the menu, so the menu follows a
// dragged window.
void BopwellPopupMenu::componentMovedOrResized (juce::Component&, bool, bool) { placeBelowAnchor(); }

void BopwellPopupMenu::componentVisibilityChanged (juce::Component& component)
{
    if (! component.isVisible())
        dismiss();
}

void BopwellPopupMenu::componentBeingDeleted (juce::Component&)
{
    // Neither the anchor nor its window may be touched again, not even to hand the focus back.
    stopFollowing();
    // stopFollowing has already removed the listeners while both components were still valid. With
    // anchor cleared, dismiss skips handing the focus back.
    anchor = nullptr;
    anchorWindow = nullptr;
    dismiss();
}

void BopwellPopupMenu::placeBelowAnchor()
{
    if (anchor == nullptr)
        return;
    const auto anchorBounds = anchor->getScreenBounds();
    // A larger scale here also changes row bounds even when the window size stays the same, which
    // is why resized is called below.
    scale = bopwellui::menuScale (anchorBounds.getHeight(), anchorDesignHeight);
    const auto below = bopwellui::menuBoundsBelow (anchorBounds, scale, contentWidth, contentHeight, gap);
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (anchorBounds);
    // When no display contains the anchor, the unclamped position below it is used.
    setBounds (display != nullptr ? bopwellui::menuKeptOnDisplay (below, anchorBounds, display->userArea) : below);
    resized(); // the scale may have changed without the size
}

void BopwellPopupMenu::rowClicked (int itemId, bool closesMenu)
{
    // The choice may open a dialog or replace the menu, so the menu is gone before it is reported.
    const auto select = onSelect;
    if (closesMenu)
        dismiss();
    if (select)
        select (itemId);
}

void BopwellPopupMenu::stopFollowing()
{
    if (anchor != nullptr)
        anchor->removeComponentListener (this);
    if (anchorWindow != nullptr)
        anchorWindow->removeComponentListener (this);
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

bool BopwellPopupMenu::isInsideMenuOrAnchor (const juce::Component* pressed) const
{
    // A press counts as inside when it lands on the area itself or on any of its descendants.
    const auto within = [pressed] (const juce::Component* area)
    { return area != nullptr && (pressed == area || area->isParentOf (pressed)); };
    return within (this) || within (anchor.getComponent());
}

//==============================================================================
BopwellPopupMenu::Row::Row (Item itemToShow) : juce::Button (itemToShow.text), item (std::move (itemToShow))
{
    // A disabled button takes no clicks and no focus.
    const auto takesPart = item.enabled && ! item.separator;
    setEnabled (takesPart);
    setWantsKeyboardFocus (takesPart);
}

void BopwellPopupMenu::Row::setScale (float newScale)
{
    // resized sets the scale on every layout, so the repaint happens only when the scale actually
    // changes.
    if (newScale == scale)
        return;
    scale = newScale;
    repaint();
}

void BopwellPopupMenu::Row::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (item.separator)
    {
        paintSeparator (g);
        return;
    }

    auto area = getLocalBounds().toFloat();
    if (const auto fill = rowFill (item, shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown || hasKeyboardFocus (false)))
    {
        g.setColour (*fill);
        g.fillRoundedRectangle (area, rowCorner * scale);
    }

    // Text on the ink fill of the selected row is drawn in paper so it can still be read.
    const auto textColour = item.selected ? palette::paper : palette::ink;
    g.setColour (textColour.withMultipliedAlpha (item.enabled ? 1.0f : disabledTextAlpha));
    // The item's indent, in design units, is added to the left padding only.
    area = area.withTrimmedLeft ((float)(item.indent + menuLayout::textPadding) * scale)
               .withTrimmedRight ((float)menuLayout::textPadding * scale);
    if (item.sectionHeader)
        paintHeaderArrow (g, area.removeFromRight ((float)menuLayout::headerArrowSpace * scale));

    const auto font = itemFont (menuLayout::itemFontHeight * scale, item.bold);
    const auto write = [&] (const juce::String& text, juce::Justification justification)
    {
        // drawableText swaps look-alike characters the font lacks, and fontThatDraws falls back to
        // the default sans-serif face if any other non-ASCII character is still missing.
        const auto drawable = bopwellui::drawableText (text, font);
        g.setFont (bopwellui::fontThatDraws (drawable, font));
        g.drawText (drawable, area, justification, false);
    };
    write (item.text, juce::Justification::centredLeft);
    if (item.rightText.isNotEmpty())
        write (item.rightText, juce::Justification::centredRight);
}

void BopwellPopupMenu::Row::paintSeparator (juce::Graphics& g) const
{
    // The line is never thinner than one pixel.
    const auto thickness = juce::jmax (1.0f, scale);
    const auto inset = separatorInset * scale;
    g.setColour (palette::ink.withAlpha (separatorAlpha));
    // On whole pixels, so that the line stays crisp.
    const auto top = std::floor (((float)getHeight() - thickness) / 2.0f);
    g.fillRect (juce::Rectangle<float> (inset, top, (float)getWidth() - 2.0f * inset, thickness));
}

// Points down when the section is open and right when it is closed.
void BopwellPopupMenu::Row::paintHeaderArrow (juce::Graphics& g, juce::Rectangle<float> area) const
{
    const auto centre = area.getCentre();
    // At scale 1 these are 4 and 2.5, giving a triangle with an 8 px side and a depth of 5.
    const auto halfLength = arrowLength * scale / 2.0f;
    const auto halfDepth = arrowDepth * scale / 2.0f;
    juce::Path arrow;
    if (item.expanded)
        arrow.addTriangle (centre.x - halfLength, centre.y - halfDepth, centre.x + halfLength, centre.y - halfDepth, centre.x,
                           centre.y + halfDepth);
    else
        arrow.addTriangle (centre.x - halfDepth, centre.y - halfLength, centre.x - halfDepth, centre.y + halfLength, centre.x + halfDepth,
                           centre.y);
    g.fillPath (arrow);
}
