// A second name for a file, made without following or replacing anything, and the identity
// that tells whether two names are one file.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace mde {

// The file at a name (a link at the name itself, not what it leads to): which file it is and
// how many names it has.
struct FileId {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    std::uint64_t names = 0;
    bool regular = false;  // a regular file, not a folder, link, FIFO or device
    bool operator==(const FileId& other) const {
        return volume == other.volume && file == other.file;
    }
};
// nullopt when nothing is at the name or it cannot be asked.
std::optional<FileId> file_id_of(const QString& path);

enum class LinkResult {
    Made,
    NameTaken,  // something (anything) holds the new name: it was left as it is
    Refused,    // no hard links there, or the system refused this one
};
// Gives the file at existing the second name new_name. Nothing at new_name is followed or
// replaced; a link at existing is not followed either (its target would be named).
LinkResult link_exclusively(const QString& existing, const QString& new_name);

}  // namespace mde
