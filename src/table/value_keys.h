#pragma once
// The value keys: which key presses which value button, and how a tooltip names them.
#include <QString>

class QKeyEvent;

namespace fortaklya {

// The keys of value button `index` (0 to 11), as a tooltip says them.
QString value_key_hint(int index);
// The value button a key stands for (0 to 11): 2 to 9, 0 for the ten, В/Д/К or J/Q/K
// for the faces, in either case; -1 for any other key or one held with Ctrl or Alt.
int value_button_for_key(const QKeyEvent& key);

} // namespace fortaklya
