// Choosing a proportional UI font with Japanese glyphs where the platform's default is not one.
#include "editor/ui_font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

namespace mde {

namespace {

bool covers_japanese(const QString& family) {
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese);
}

bool is_proportional_family(const QString& family) { return !is_monospaced(QFont(family, 12)); }

// The first installed family of the list that covers Japanese and, where asked, is proportional.
QString first_installed(const QStringList& families, bool proportional) {
    for (const QString& family : families)
        if (QFontDatabase::hasFamily(family) && covers_japanese(family) &&
            (!proportional || is_proportional_family(family)))
            return family;
    return {};
}

}  // namespace

bool is_monospaced(const QFont& font) {
    const QFontMetricsF fm(font);
    return fm.horizontalAdvance(QLatin1Char('i')) == fm.horizontalAdvance(QLatin1Char('M'));
}

QFont ui_font_with_japanese(const QFont& base) {
    // The family the font really resolves to: the default is often an alias such as "Sans Serif".
    if (covers_japanese(QFontInfo(base).family()) && !is_monospaced(base)) return base;
    static const QStringList PROPORTIONAL = {
        QStringLiteral("Noto Sans CJK JP"),   QStringLiteral("Noto Sans JP"),
        QStringLiteral("Source Han Sans JP"), QStringLiteral("IPAPGothic"),
        QStringLiteral("IPAexGothic"),        QStringLiteral("VL PGothic"),
        QStringLiteral("TakaoPGothic")};
    static const QStringList MONOSPACED = {QStringLiteral("IPAGothic"), QStringLiteral("VL Gothic"),
                                           QStringLiteral("TakaoGothic")};
    const QStringList any = QFontDatabase::families(QFontDatabase::Japanese);
    QString chosen = first_installed(PROPORTIONAL, true);
    if (chosen.isEmpty()) chosen = first_installed(any, true);
    if (chosen.isEmpty()) chosen = first_installed(MONOSPACED, false);
    if (chosen.isEmpty()) chosen = first_installed(any, false);
    if (chosen.isEmpty()) return base;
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
