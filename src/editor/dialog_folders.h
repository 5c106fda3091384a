// Where the window's file dialogs start: the folders the user last worked in.
#pragma once

#include <QString>

namespace mde {

inline const QString SAVE_PROPOSED_NAME = QStringLiteral("music_data.json");

// Remembers, for this run of the window, the folder of the last database and the last chart
// chosen in a dialog; the dialogs start there.
class DialogFolders {
public:
    // The open dialog's start: the current database's folder, else the last folder a
    // database was chosen in, else the home folder.
    QString database_folder(const QString& json_path) const;
    // The first Save's proposal: "music_data.json" in that folder.
    QString save_proposal(const QString& json_path) const;
    // The chart dialog's start: the last chart's folder, else the home folder.
    QString chart_folder() const;

    // Each records the folder of a path chosen in its dialog (nothing for an empty path, a
    // cancelled dialog) and returns the path.
    QString chose_database(const QString& path);
    QString chose_chart(const QString& path);

private:
    QString last_database_folder_;
    QString last_chart_folder_;
};

}  // namespace mde
