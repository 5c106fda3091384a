// The window's font on desktops whose default UI font has no Japanese glyphs.
#pragma once

#include <QFont>

namespace mde {

// The base font when its family covers Japanese; otherwise the same font (size, weight) in an
// installed family that does, preferring the common Japanese gothic faces. The base font when
// no installed family covers Japanese.
QFont ui_font_with_japanese(const QFont& base);

// At start: on Linux and other desktops the application font becomes ui_font_with_japanese of
// the platform's default, so every row and label is drawn in one font instead of falling back
// glyph by glyph (kana-only titles then came out wholly in a smaller font). Windows and macOS
// keep their system UI font.
void apply_ui_font();

}  // namespace mde
