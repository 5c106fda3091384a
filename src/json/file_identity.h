// What a rewritten file keeps of the one it replaces: owner, group, attributes, its other names.
#pragma once

#include <QFile>
#include <QFileDevice>
#include <QString>
#include <string_view>

namespace mde {

// The file a save to path finally writes: symbolic links followed as QSaveFile follows them
// (also to a target that does not exist yet).
QString final_target(const QString& path);

// Gives the new file, open as `file` and not yet renamed into place, the owner, group,
// extended attributes (ACLs among them) and permission bits of the file at path, as far as
// this user may set them (root: all; others: a group they belong to). Nothing when path does
// not exist; never throws, as a file that keeps less is still the user's data.
void take_identity(QFileDevice& file, const QString& path);

// True when path is a regular file with more than one hard link: replacing it would part it
// from its other names, which would keep the old bytes. Always false where the platform does
// not say.
bool has_other_links(const QString& path);

// Flushes the folder that holds path, so that a rename into it survives a power loss. Not
// every file system can; a failure is ignored, as the file itself is already written.
void sync_folder_of(const QString& path);

// Rewrites an existing file in place, keeping its inode and so every hard link to it. Room for
// `size` bytes is reserved first where the file system can, so that a full disk stops the
// rewrite before its first byte changes; a failure later (an I/O error, a kill) leaves the
// file incomplete, which is why a backup is taken first. Throws IoError naming the file.
class InPlaceRewrite {
public:
    InPlaceRewrite(const QString& path, qint64 size);
    void write(std::string_view bytes);
    // Cuts the file to the size written and flushes it to the disk.
    void finish();

private:
    QString path_;
    QFile file_;
    qint64 written_ = 0;
};

}  // namespace mde
