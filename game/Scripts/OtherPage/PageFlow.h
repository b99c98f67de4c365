// How the pages that cover the main page (results, high score, mystery box,
// shop, heroes) hand over to each other and back. A page is a container whose
// child "MainCamera" carries the page's component; starting a page shows it
// and sends "CallStart" there. Missing containers are skipped.
#pragma once

namespace velmora {

class GameObject;

// The menu and the run's displays are the main page's; a page covers the
// whole screen, so they go while it is shown (the main page's reset brings
// them back).
void HideMainLayers();

// Shows the page and starts it.
void StartPage(GameObject* container);

// Leaves `from` for `to`: `to` shown, `from` hidden, then `to` started.
void SwitchPage(GameObject* from, GameObject* to);

// The page's play button: back to the main page, and a run starts (after a
// game over the main page is reset first).
void PlayFromPage(GameObject* page);

// The page's home button: back to the main page; after a game over it is
// reset, otherwise the menu the page was opened from comes back.
void GoHomeFromPage(GameObject* page);

}  // namespace velmora
