#pragma once
// The application icon: a generator (stator ring, rotor and a lightning bolt)
// drawn in code, so it stays sharp at every size the desktop asks for.
#include <QIcon>
#include <QImage>

namespace zn84 {

// The sizes the icon carries, in pixels.
inline constexpr int kAppIconSizes[] = {16, 24, 32, 48, 64, 256};

// One square image of the artwork at `size` pixels, 32-bit with alpha.
QImage DrawAppIcon(int size);

// All sizes in one icon.
QIcon MakeAppIcon();

}  // namespace zn84
