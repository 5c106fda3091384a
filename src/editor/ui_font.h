// The window's font on desktops whose default UI font has no Japanese glyphs or is monospaced.
#pragma once

#include <QFont>

namespace mde {

// The base font when it covers Japanese and is proportional; otherwise the same font (size,
// weight) in an installed proportional family that covers Japanese, preferring the common
// Japanese gothic faces; a monospaced one only where no proportional one is installed. The base
// font when no installed family covers Japanese.
QFont ui_font_with_japanese(const QFont& base);

// True when 'i' and 'M' are equally wide in the font, as in IPAGothic, the face a Japanese
// locale's "sans-serif" resolves to on Debian.
bool is_monospaced(const QFont& font);

// At start: on Linux and other desktops the application font becomes ui_font_with_japanese of
// the platform's default, so every row and label is drawn in one font instead of falling back
// glyph by glyph (kana-only titles then came out wholly in a smaller font), and not in a
// monospaced one. Windows and macOS keep their system UI font.
void apply_ui_font();

}  // namespace mde
