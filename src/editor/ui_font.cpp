// Choosing a UI font with Japanese glyphs where the platform's default has none.
#include "editor/ui_font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>

namespace mde {

namespace {

bool covers_japanese(const QString& family) {
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese);
}

}  // namespace

QFont ui_font_with_japanese(const QFont& base) {
    // The family the font really resolves to: the default is often an alias such as "Sans Serif".
    if (covers_japanese(QFontInfo(base).family())) return base;
    static const char* const PREFERRED[] = {
        "IPAPGothic",         "IPAGothic",  "IPAexGothic", "Noto Sans CJK JP", "Noto Sans JP",
        "Source Han Sans JP", "VL PGothic", "VL Gothic",   "TakaoPGothic",     "TakaoGothic",
    };
    QString chosen;
    for (const char* name : PREFERRED) {
        const QString family = QString::fromLatin1(name);
        if (QFontDatabase::hasFamily(family) && covers_japanese(family)) {
            chosen = family;
            break;
        }
    }
    if (chosen.isEmpty()) {
        const QStringList any = QFontDatabase::families(QFontDatabase::Japanese);
        if (any.isEmpty()) return base;
        chosen = any.first();
    }
    QFont font = base;
    font.setFamilies({chosen});
    return font;
}

void apply_ui_font() {
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
    QApplication::setFont(ui_font_with_japanese(QApplication::font()));
#endif
}

}  // namespace mde
