#pragma once

namespace quillet {

class Dock;

// Makes each dock tile a named button for assistive technology, once per program run. The
// tile's badge and its title with its shortcut make its description, which is what the Linux
// accessibility bus reads (it reads neither a text value nor help); the shortcut is also the
// key binding of its press action, and a tab tile is checked while its tab is selected.
void installDockAccessibility();

// Tells assistive technology that the Daily tile's badge changed.
void announceDockBadge(Dock* dock);
// Tells assistive technology that another tab tile is the selected one.
void announceDockTab(Dock* dock);

} // namespace quillet
