// The program's own white space set; QString::trimmed and QChar::isSpace use a different one.
#include "database/database.h"

namespace mde {

bool is_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// Every member of the set lies in the Basic Multilingual Plane, so looking at single UTF-16
// units never splits a surrogate pair.
QString trimmed(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && is_space(text[begin].unicode())) ++begin;
    while (end > begin && is_space(text[end - 1].unicode())) --end;
    return text.sliced(begin, end - begin).toString();
}

bool is_blank(QStringView text) {
    for (QChar c : text)
        if (!is_space(c.unicode())) return false;
    return true;
}

}  // namespace mde
