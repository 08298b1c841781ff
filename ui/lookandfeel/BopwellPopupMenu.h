#pragma once

#include "ui/lookandfeel/PopupMenuLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace bopwellui
{

// Whether an open menu has lost the user: the app went to the background, or a window that is
// neither the menu nor its anchor's window now has the keyboard.
bool menuLostTheForeground (bool applicationIsActive, const juce::Component* focusedWindow, const juce::Component& menu,
                            const juce::Component* anchorWindow);

} // namespace bopwellui

// The app's own drop-down menu (the options and pack menus): a window of its own just below the
// control that opened it, drawn at that control's scale, that follows the control's window around
// and closes as soon as the user turns elsewhere.
class BopwellPopupMenu final : public juce::Component, private juce::Timer, private juce::ComponentListener
{
public:
    using Item = bopwellui::PopupMenuItem;
    class Row;

    BopwellPopupMenu();
    ~BopwellPopupMenu() override;

    void setItems (std::vector<Item> newItems);
    // Makes a row for each item; an open menu also takes its new size.
    void rebuildRows();
    Row* getRow (size_t index) const;

    // Opens the menu below the anchor, at least minimumMenuWidth design units wide. The anchor's
    // design height sets the scale; the gap, in design units, separates the two.
    void showBelow (juce::Component& anchorToFollow, int minimumMenuWidth, int anchorDesignHeight, int gap);
    void dismiss();

    std::function<void (int itemId)> onSelect;
    std::function<void()> onDismiss;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    // Also hears every press in the app while the menu is open.
    void mouseDown (const juce::MouseEvent&) override;

private:
    static constexpr int focusCheckIntervalMs = 50;

    void timerCallback() override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;

    void placeBelowAnchor();
    void rowClicked (int itemId, bool closesMenu);
    void stopFollowing();
    bool isInsideMenuOrAnchor (const juce::Component* pressed) const;

    std::vector<Item> items;
    std::vector<std::unique_ptr<Row>> rows;
    juce::Component::SafePointer<juce::Component> anchor;
    juce::Component::SafePointer<juce::Component> anchorWindow;
    int minimumWidth = 0;
    int anchorDesignHeight = 1;
    int gap = 0;
    int contentWidth = 0;
    int contentHeight = 0;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BopwellPopupMenu)
};

// One item of the menu. Separators and disabled items take neither clicks nor keyboard focus.
class BopwellPopupMenu::Row final : public juce::Button
{
public:
    explicit Row (Item itemToShow);

    void setScale (float newScale);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    void paintSeparator (juce::Graphics&) const;
    void paintHeaderArrow (juce::Graphics&, juce::Rectangle<float> area) const;

    Item item;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Row)
};
