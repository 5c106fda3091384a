// The start folders of the file dialogs.
#include "editor/dialog_folders.h"

#include <QDir>
#include <QFileInfo>

namespace mde {

namespace {

// The folder holding the path, e.g. "/a/b/x.json" gives "/a/b".
QString folder_of(const QString& path) { return QFileInfo(path).absolutePath(); }

}  // namespace

// The open database's folder wins over the remembered one.
QString DialogFolders::database_folder(const QString& json_path) const {
    if (!json_path.isEmpty()) return folder_of(json_path);
    if (!last_database_folder_.isEmpty()) return last_database_folder_;
    return QDir::homePath();
}

QString DialogFolders::save_proposal(const QString& json_path) const {
    return QDir(database_folder(json_path)).filePath(SAVE_PROPOSED_NAME);
}

QString DialogFolders::chart_folder() const {
    return last_chart_folder_.isEmpty() ? QDir::homePath() : last_chart_folder_;
}

// An empty path, from a cancelled dialog, keeps the remembered folder.
QString DialogFolders::chose_database(const QString& path) {
    if (!path.isEmpty()) last_database_folder_ = folder_of(path);
    return path;
}

QString DialogFolders::chose_chart(const QString& path) {
    if (!path.isEmpty()) last_chart_folder_ = folder_of(path);
    return path;
}

}  // namespace mde
