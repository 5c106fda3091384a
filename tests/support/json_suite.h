// The JSON conformance suite's cases (tests/data/JSONTestSuite), listed by name prefix: y_ must
// be accepted, n_ refused, i_ either.
#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <string>

#include "support/files.h"

namespace mde::test {

inline QStringList suite_files(const QString& prefix) {
    QDir dir(test_data(QStringLiteral("JSONTestSuite/test_parsing")));
    return dir.entryList({prefix + QStringLiteral("*.json")}, QDir::Files, QDir::Name);
}

inline std::string suite_text(const QString& name) {
    return read_bytes(test_data(QStringLiteral("JSONTestSuite/test_parsing/") + name));
}

}  // namespace mde::test
