#pragma once
// The start window's layout that its pictures share with it (layout pixels of the
// 496 × 368 window): assetgen draws the game's name above this line, and the window
// tells a failed records download below it, so the line never covers the name.
namespace fortaklya {
constexpr int kStartTitleBottom = 336;
} // namespace fortaklya
