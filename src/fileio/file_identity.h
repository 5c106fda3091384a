// Replacing a file, and what the new file keeps of the one it replaces: owner, group,
// attributes, its other names.
#pragma once

#include <QFile>
#include <QFileDevice>
#include <QSaveFile>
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

// Gives copy, a new file, the access of the open file source: owner and group where permitted,
// its extended attributes (ACLs among them) and permission bits. When the owner, group or ACL
// cannot be given, the copy is left with no wider access than the owner's own and false is
// returned. Never throws.
bool take_access(QFileDevice& copy, QFileDevice& source);

// True when path is a regular file with more than one hard link: replacing it would part it
// from its other names, which would keep the old bytes. Always false where the platform does
// not say.
bool has_other_links(const QString& path);

// True when the file is another user's in a sticky folder (as /tmp): a rename over it is refused
// there, though the file itself may be writable.
bool rename_refused_in_sticky_folder(const QString& path);

// True when replacing the file as a whole would part it from its other names or be refused:
// has_other_links or rename_refused_in_sticky_folder. Such a file is rewritten in place.
bool must_rewrite_in_place(const QString& path);

// Flushes the folder that holds path, so that a rename into it survives a power loss. Not
// every file system can; a failure is ignored, as the file itself is already written.
void sync_folder_of(const QString& path);

// Throws IoError when a replacement of path is sure to fail before anything is written, so that
// a caller can refuse before it does anything else (a save makes no backup then): the file
// exists and may not be written ("FILE: Existing file is not writable: REASON"), or its folder
// takes no new file ("cannot create a file in FOLDER: REASON"). A missing folder or a directory
// in the file's place is left to the write to name.
void check_replaceable(const QString& path);

// A file replaced as a whole. QSaveFile writes beside the target and renames it into place, so
// a failure at any point leaves the previous file whole; its destructor removes the temporary
// file on every path that does not commit (a failed rename included). The direct-write fallback
// stays off: it would give that up.
class Replacement {
public:
    explicit Replacement(const QString& path);
    // Qt's own refusals name the path twice or not the folder; check_replaceable's and these
    // name each once. Throws IoError.
    void open();
    bool is_open() const { return file_.isOpen(); }
    // Unbuffered, every byte reaches the system inside write_all, where a full disk is caught
    // with its reason; false when a write fails (then call fail()).
    bool write(std::string_view piece);
    // Throws IoError with the reason of the failed write; the temporary file is removed.
    [[noreturn]] void fail();
    // Gives the new file the old one's identity (take_identity), renames it into place and
    // flushes the folder. Throws IoError.
    void commit();

private:
    QString path_;
    QSaveFile file_;
    int write_error_ = 0;  // the system's number of the failed write, 0 when not known
};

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
